// An account's life through the dialogs of the real program, as a user goes through it with the
// mouse and the keyboard (xdotool): added by typing its name and pressing the button, edited,
// given a new tag, the tag refused deletion while the account carries it, then unassigned and
// deleted, and the account deleted; last, the window closed with the tag manager's assignment
// unsaved. After each step profiles.json and global-tags.json hold what the user expects, and
// the grid shows it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { openSession } from './session.mjs';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('accounts and tags through the dialogs', () => {
  let session, main, x11, click, hover, readJson, fileUntil;
  // What the two files should hold, as the user's steps go.
  let account = null;
  let tag = null;

  before(async () => {
    session = await openSession();
    ({ main, x11, click, hover, readJson, fileUntil } = session);
  }, { timeout: 60000 });

  after(() => session?.close(), { timeout: 60000 });

  const typeText = (text) => x11.xdotool('type', '--delay', '30', text);
  const shown = (selector) => main.evaluate(`!!document.querySelector(${JSON.stringify(selector)})`);
  const cardNames = () => main.evaluate(`[...document.querySelectorAll('[data-profile-id] h3')].map((h) => h.textContent)`);
  const cardChips = () =>
    main.evaluate(`[...document.querySelectorAll('[data-profile-id] .rounded-full.text-white')].map((c) => c.textContent)`);
  const toastTitles = () =>
    main.evaluate(`[...document.querySelectorAll('app-toast-notification p.font-medium')].map((p) => p.textContent)`);

  async function openMenuEntry(entry) {
    await click(`[data-profile-id="${account.id}"] button[title="Abrir menú"]`);
    await main.waitFor(`!!document.querySelector('app-profile-menu')`);
    await click('app-profile-menu a', entry);
  }

  it('adds an account from its typed name and the button; the keyboard stays in the dialog and comes back to the page', { timeout: 60000 }, async () => {
    await click('app-header button', '+Agregar Cuenta');
    await main.waitFor(`document.activeElement?.id === 'profileName'`);
    await click('#profileName');
    await typeText('Ventas Norte');
    await main.waitFor(`document.getElementById('profileName').value === 'Ventas Norte'`);
    // Tab goes round the dialog's own controls, never out to the page under it.
    const where = `(() => {
      const e = document.activeElement;
      if (!e || e === document.body) return 'body';
      return e.closest('app-add-profile') ? e.id || e.textContent.trim() : 'outside: ' + e.outerHTML.slice(0, 60);
    })()`;
    const stops = [];
    for (let i = 0, last = 'profileName'; i < 6; i++) {
      await x11.key('Tab');
      // Every stop differs from the one before it.
      await main.waitFor(`${where} !== ${JSON.stringify(last)}`).catch(() => {});
      last = await main.evaluate(where);
      stops.push(last);
    }
    assert.deepEqual(stops, ['profileNumber', 'Cancelar', 'Agregar Cuenta', 'profileName', 'profileNumber', 'Cancelar']);
    await click('app-add-profile button', 'Agregar Cuenta');
    await main.waitFor(`!document.querySelector('app-add-profile')`);

    const [added] = await readJson('profiles.json');
    assert.match(added.id, UUID_V4);
    account = {
      id: added.id,
      name: 'Ventas Norte',
      user_data_dir: added.user_data_dir, // its folder's name is the native side's choice
      unread: false,
      is_logged_in: false,
      number: null,
      muted: false,
      tags: [],
      last_notification_date: null,
    };
    assert.ok(added.user_data_dir.startsWith(session.appData), added.user_data_dir);
    await fileUntil('profiles.json', [account], 'after adding');
    await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === 1`);
    assert.deepEqual(await cardNames(), ['Ventas Norte']);
    assert.equal(await main.evaluate(`document.activeElement?.textContent.trim()`), '+Agregar Cuenta');
  });

  it('edits its name and number; Enter saves', { timeout: 60000 }, async () => {
    await openMenuEntry('Editar Cuenta');
    await main.waitFor(`document.activeElement?.id === 'name'`);
    assert.equal(await main.evaluate(`document.getElementById('name').value`), 'Ventas Norte');
    await x11.key('ctrl+a');
    await typeText('Soporte');
    await click('#number');
    await typeText('5512345678');
    await x11.key('Return');
    await main.waitFor(`!document.querySelector('app-edit-profile')`);
    account = { ...account, name: 'Soporte', number: '5512345678' };
    await fileUntil('profiles.json', [account], 'after editing');
    assert.deepEqual(await cardNames(), ['Soporte']);
  });

  it('creates a tag with Enter and assigns it on "Guardar Cambios"', { timeout: 60000 }, async () => {
    await openMenuEntry('Gestionar Etiquetas');
    await main.waitFor(`document.activeElement?.id === 'new-tag'`);
    await typeText('Clientes');
    await x11.key('Return');
    await main.waitFor(`!!document.querySelector('app-manage-tags [data-tag-id]')`);
    const tags = await readJson('global-tags.json');
    assert.equal(tags.length, 1);
    tag = tags[0];
    assert.match(tag.id, UUID_V4);
    assert.match(tag.color, /^#[0-9A-F]{6}$/);
    assert.deepEqual(tag, { id: tag.id, name: 'Clientes', color: tag.color });
    assert.deepEqual(await toastTitles(), ['Etiqueta creada']);
    // Assigned only in the dialog so far.
    await click(`app-manage-tags [data-tag-id="${tag.id}"] span`);
    await main.waitFor(`[...document.querySelectorAll('app-manage-tags h3 + div span')].some((s) => s.textContent === 'Clientes' && !s.closest('[data-tag-id]'))`);
    await fileUntil('profiles.json', [account], 'before saving');

    await click('app-manage-tags button', 'Guardar Cambios');
    await main.waitFor(`!document.querySelector('app-manage-tags')`);
    account = { ...account, tags: [tag.id] };
    await fileUntil('profiles.json', [account], 'after assigning');
    await main.waitFor(`[...document.querySelectorAll('[data-profile-id] .rounded-full.text-white')].length === 1`);
    assert.deepEqual(await cardChips(), ['Clientes']);
  });

  it('refuses to delete the tag while the account carries it: the error toast, and the tag stays', { timeout: 60000 }, async () => {
    await openMenuEntry('Gestionar Etiquetas');
    await main.waitFor(`document.activeElement?.id === 'new-tag'`);
    const chip = `app-manage-tags [data-tag-id="${tag.id}"]`;
    await hover(`${chip} span`);
    await click(`${chip} button[title="Eliminar etiqueta"]`);
    await main.waitFor(`document.querySelector('app-confirmation-modal h2')?.textContent === 'Eliminar Etiqueta'`);
    await click('app-confirmation-modal button', 'Eliminar');
    await main.waitFor(`[...document.querySelectorAll('app-toast-notification p.font-medium')].some((p) => p.textContent === 'Error al eliminar etiqueta')`);
    assert.equal(await shown('app-confirmation-modal'), false);
    assert.equal(await shown(chip), true);
    await fileUntil('global-tags.json', [tag], 'after the refusal');
    await fileUntil('profiles.json', [account], 'after the refusal');
  });

  it('unassigns the tag, saves, then deletes it; Escape closes the tag manager', { timeout: 60000 }, async () => {
    const chip = `app-manage-tags [data-tag-id="${tag.id}"]`;
    await click(`${chip} button`, '×');
    await main.waitFor(`document.querySelector('${chip} button').textContent.trim() === '+'`);
    await click('app-manage-tags button', 'Guardar Cambios');
    await main.waitFor(`!document.querySelector('app-manage-tags')`);
    account = { ...account, tags: [] };
    await fileUntil('profiles.json', [account], 'after unassigning');
    await main.waitFor(`document.querySelectorAll('[data-profile-id] .rounded-full.text-white').length === 0`);

    await openMenuEntry('Gestionar Etiquetas');
    await main.waitFor(`document.activeElement?.id === 'new-tag'`);
    await hover(`${chip} span`);
    await click(`${chip} button[title="Eliminar etiqueta"]`);
    await main.waitFor(`!!document.querySelector('app-confirmation-modal')`);
    await click('app-confirmation-modal button', 'Eliminar');
    await main.waitFor(`document.querySelector('app-manage-tags')?.textContent.includes('No hay etiquetas disponibles.')`);
    assert.ok((await toastTitles()).includes('Etiqueta eliminada'));
    await fileUntil('global-tags.json', [], 'after deleting the tag');

    // The focus went back into the tag manager, so the key reaches the page.
    await x11.key('Escape');
    await main.waitFor(`!document.querySelector('app-manage-tags')`);
    await fileUntil('profiles.json', [account], 'after closing the tag manager');
  });

  it('deletes the account after its confirmation; Escape first keeps it', { timeout: 60000 }, async () => {
    await openMenuEntry('Eliminar Cuenta');
    await main.waitFor(`!!document.querySelector('app-confirmation-modal')`);
    assert.equal(
      await main.evaluate(`document.querySelector('app-confirmation-modal h2 + div').textContent`),
      '¿Estás seguro de eliminar la cuenta: Soporte? Esta acción no se pude deshacer.',
    );
    await x11.key('Escape');
    await main.waitFor(`!document.querySelector('app-confirmation-modal')`);
    await fileUntil('profiles.json', [account], 'after Escape');

    await openMenuEntry('Eliminar Cuenta');
    await main.waitFor(`!!document.querySelector('app-confirmation-modal')`);
    await click('app-confirmation-modal button', 'Eliminar');
    await main.waitFor(`!document.querySelector('app-confirmation-modal')`);
    await fileUntil('profiles.json', [], 'after deleting the account');
    assert.deepEqual(await cardNames(), []);
  });

  it('keeps only what was saved when the window closes with the tag manager open', { timeout: 60000 }, async () => {
    await click('app-header button', '+Agregar Cuenta');
    await main.waitFor(`document.activeElement?.id === 'profileName'`);
    await typeText('Cierre');
    await x11.key('Return');
    await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === 1`);
    const [added] = await readJson('profiles.json');
    account = added;

    await openMenuEntry('Gestionar Etiquetas');
    await main.waitFor(`document.activeElement?.id === 'new-tag'`);
    await typeText('Temporal');
    await x11.key('Return');
    await main.waitFor(`!!document.querySelector('app-manage-tags [data-tag-id]')`);
    const tags = await readJson('global-tags.json');
    // Assigned in the dialog, never saved.
    await click(`app-manage-tags [data-tag-id="${tags[0].id}"] span`);
    await main.waitFor(`document.querySelector('app-manage-tags [data-tag-id] button').textContent.trim() === '×'`);

    main.close();
    main = null;
    const ended = await session.app.close();
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
    assert.deepEqual(await readJson('profiles.json'), [{ ...account, tags: [] }]);
    assert.deepEqual(await readJson('global-tags.json'), [{ id: tags[0].id, name: 'Temporal', color: tags[0].color }]);
  });
});
