// The dialogs' saves against events of the real program: while the edit dialog or the tag
// manager is open, the account's messaging page changes its title and logs in, and the native
// side saves and sends "profile-updated"; the dialog's save then changes only its own fields and
// leaves what the events brought in profiles.json.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Session, profile, sleep } from '../frontend_views/session.mjs';
import { pointer } from './pointer.mjs';

const A = '0a0a0a0a-0000-4000-8000-00000000000a';

describe('a dialog open while its account changes', () => {
  let session, main, x11, window, site, click, clickPage;

  before(async () => {
    session = await Session.start();
    await session.writeProfiles([profile(A, 'Ventas', session.profileFolder('profile_0'))]);
    await session.launch();
    main = session.main;
    x11 = session.app.x11;
    window = await session.app.window();
    ({ click, clickPage } = pointer(main, x11, window));
    await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === 1`);
  }, { timeout: 60000 });

  after(async () => {
    await session?.stop();
  }, { timeout: 60000 });

  const stored = async () => (await session.storedProfiles())[0];
  async function storedUntil(check, what) {
    for (const deadline = Date.now() + 15000; Date.now() < deadline; await sleep(100)) {
      const p = await stored().catch(() => null);
      if (p && check(p)) return p;
    }
    assert.fail(`profiles.json never showed ${what}: ${JSON.stringify(await stored())}`);
  }

  async function openMenuEntry(entry) {
    await click(`[data-profile-id="${A}"] button[title="Abrir menú"]`);
    await main.waitFor(`!!document.querySelector('app-profile-menu')`);
    await click('app-profile-menu a', entry);
  }

  it('loads the account\'s page once and closes its overlay, so that the page lives on hidden', { timeout: 60000 }, async () => {
    await click(`[data-profile-id="${A}"] p:last-child`);
    await main.waitFor(`!!document.getElementById('expanded-webview-container')`);
    site = await session.sitePage();
    await main.waitFor(`!document.body.textContent.includes('(Cargando...)')`);
    // The view holds the keyboard: a click on the top bar gives it back to the main page.
    const width = await main.evaluate('innerWidth');
    await clickPage(width - 60, 32);
    await x11.key('Escape');
    await main.waitFor(`!document.getElementById('expanded-webview-container')`);
  });

  it('"Guardar Cambios" keeps the unread state, login and notification time that came in meanwhile', { timeout: 60000 }, async () => {
    await openMenuEntry('Editar Cuenta');
    await main.waitFor(`document.activeElement?.id === 'name'`);
    await x11.key('ctrl+a');
    await x11.xdotool('type', '--delay', '30', 'Ventas Norte');

    await site.evaluate('site.title("(2) Chats")');
    await site.evaluate('site.login()');
    const changed = await storedUntil((p) => p.unread && p.is_logged_in, 'the unread, logged-in account');
    assert.ok(changed.last_notification_date, 'stamped');
    assert.equal(await main.evaluate(`!!document.querySelector('app-edit-profile')`), true);

    await x11.key('Return');
    await main.waitFor(`!document.querySelector('app-edit-profile')`);
    const saved = await storedUntil((p) => p.name === 'Ventas Norte', 'the new name');
    assert.deepEqual(saved, { ...changed, name: 'Ventas Norte' });
  });

  it('the tag manager\'s save keeps them too, and changes only the tags', { timeout: 60000 }, async () => {
    await openMenuEntry('Gestionar Etiquetas');
    await main.waitFor(`document.activeElement?.id === 'new-tag'`);
    await x11.xdotool('type', '--delay', '30', 'Clientes');
    await x11.key('Return');
    await main.waitFor(`!!document.querySelector('app-manage-tags [data-tag-id]')`);
    const [tag] = JSON.parse(await readFile(join(session.folder, 'global-tags.json'), 'utf8'));

    await site.evaluate('site.title("Chats")');
    const read = await storedUntil((p) => !p.unread, 'the messages read');
    await click(`app-manage-tags [data-tag-id="${tag.id}"] span`);
    await click('app-manage-tags button', 'Guardar Cambios');
    await main.waitFor(`!document.querySelector('app-manage-tags')`);
    const saved = await storedUntil((p) => p.tags.length === 1, 'the tag');
    assert.deepEqual(saved, { ...read, tags: [tag.id] });
    assert.equal(saved.name, 'Ventas Norte');
    assert.equal(saved.is_logged_in, true);
  });
});
