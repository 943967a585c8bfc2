// An account whose name is 1,500 characters long (300 letters without a space, then words), with
// a long tag, in a small window of the real program: the delete confirmation, the tag manager and
// its tag-delete confirmation stay inside the window with their buttons where the pointer reaches
// them, and real clicks on those buttons do their work, down to deleting the account.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { openSession } from './session.mjs';

/** `length` characters: 300 letters without a space, then words. */
function longText(length) {
  const words = ['cuenta', 'de', 'atención', 'al', 'cliente', 'zona', 'norte'];
  let text = 'abcdefghijklmnopqrstuvwxyz'.repeat(12).slice(0, 300);
  for (let i = 0; text.length < length; i++) text += ' ' + words[i % words.length];
  return text.slice(0, length - 1) + 'x';
}

const NAME = longText(1500);
const TAG = longText(600);

describe('a 1,500-character account name in a small window', () => {
  let session, main, x11, window, click, hover, readJson, fileUntil;
  let account = null;
  let tag = null;

  before(async () => {
    session = await openSession();
    ({ main, x11, window, click, hover, readJson, fileUntil } = session);
    await x11.resize(window, 640, 480);
    await main.waitFor('innerWidth === 640 && innerHeight === 480');
  }, { timeout: 60000 });

  after(() => session?.close(), { timeout: 60000 });

  // A text typed by the user, put in at once: typing 1,500 characters through xdotool takes minutes.
  const fill = (selector, text) =>
    main.evaluate(`(() => {
      const field = document.querySelector(${JSON.stringify(selector)});
      field.value = ${JSON.stringify(text)};
      field.dispatchEvent(new Event('input', { bubbles: true }));
      return field.value.length;
    })()`);

  // Whether the topmost dialog `host` lies inside the window without being widened, and whether
  // each button of `texts` is the element under the pointer at its four corners and its centre,
  // with the panel scrolled to its top and to its end.
  function reach(host, texts) {
    return main.evaluate(`(() => {
      const panel = [...document.querySelectorAll(${JSON.stringify(`${host} [role=dialog]`)})].at(-1);
      const look = (what) => {
        const p = panel.getBoundingClientRect();
        const buttons = {};
        for (const text of ${JSON.stringify(texts)}) {
          const b = [...panel.querySelectorAll('button')].filter((x) => x.textContent.trim() === text).at(-1);
          const r = b.getBoundingClientRect();
          const points = [[r.left + 2, r.top + 2], [r.right - 2, r.top + 2], [r.left + 2, r.bottom - 2], [r.right - 2, r.bottom - 2], [r.left + r.width / 2, r.top + r.height / 2]];
          buttons[text] = points.every(([x, y]) => b.contains(document.elementFromPoint(x, y)));
        }
        return {
          what,
          inWindow: p.top >= 0 && p.left >= 0 && p.bottom <= innerHeight && p.right <= innerWidth,
          widened: panel.scrollWidth > panel.clientWidth,
          buttons,
        };
      };
      const start = panel.scrollTop;
      panel.scrollTop = 0;
      const top = look('at the top');
      panel.scrollTop = panel.scrollHeight;
      const end = look('at the end');
      panel.scrollTop = start;
      return [top, end];
    })()`);
  }

  async function assertReachable(host, texts) {
    const buttons = Object.fromEntries(texts.map((t) => [t, true]));
    const expected = ['at the top', 'at the end'].map((what) => ({ what, inWindow: true, widened: false, buttons }));
    assert.deepEqual(await reach(host, texts), expected);
  }

  // Brought into the panel's view, as the user would scroll it there.
  const scrollTo = (selector) =>
    main.evaluate(`(document.querySelector(${JSON.stringify(selector)}).scrollIntoView({ block: 'center' }), true)`);

  async function openMenuEntry(entry) {
    await click(`[data-profile-id="${account.id}"] button[title="Abrir menú"]`);
    await main.waitFor(`!!document.querySelector('app-profile-menu')`);
    await click('app-profile-menu a', entry);
  }

  // The tag manager open, with the panel scrolled to its creation field, which has the focus (the
  // engine scrolls there a moment after the focus moved).
  async function openTagManager() {
    await openMenuEntry('Gestionar Etiquetas');
    await main.waitFor(`(() => {
      const field = document.activeElement;
      if (field?.id !== 'new-tag') return false;
      const f = field.getBoundingClientRect();
      const p = field.closest('[role=dialog]').getBoundingClientRect();
      return f.top >= p.top && f.bottom <= p.bottom;
    })()`);
  }

  it('takes the name; its delete confirmation keeps "Cancelar" and "Eliminar" in the window, and "Cancelar" keeps the account', { timeout: 60000 }, async () => {
    await click('app-header button', '+Agregar Cuenta');
    await main.waitFor(`document.activeElement?.id === 'profileName'`);
    assert.equal(await fill('#profileName', NAME), 1500);
    await click('app-add-profile button', 'Agregar Cuenta');
    await main.waitFor(`!document.querySelector('app-add-profile')`);
    [account] = await readJson('profiles.json');
    assert.equal(account.name, NAME);
    await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === 1`);

    await openMenuEntry('Eliminar Cuenta');
    await main.waitFor(`!!document.querySelector('app-confirmation-modal [role=dialog]')`);
    assert.ok((await main.evaluate(`document.querySelector('app-confirmation-modal h2 + div').textContent`)).includes(NAME));
    await assertReachable('app-confirmation-modal', ['Cancelar', 'Eliminar']);
    await click('app-confirmation-modal button', 'Cancelar');
    await main.waitFor(`!document.querySelector('app-confirmation-modal')`);
    await fileUntil('profiles.json', [account], 'after "Cancelar"');
  });

  it('the tag manager keeps its buttons in the window with a long tag created and assigned', { timeout: 60000 }, async () => {
    await openTagManager();
    await assertReachable('app-manage-tags', ['Cancelar', 'Guardar Cambios']);
    await fill('#new-tag', TAG);
    await click('app-manage-tags button', 'Crear');
    await main.waitFor(`!!document.querySelector('app-manage-tags [data-tag-id]')`);
    [tag] = await readJson('global-tags.json');
    assert.equal(tag.name, TAG);
    // Its notice, which names the tag, lies over the dialog: closed as the user would.
    await click('app-toast-notification button');
    await main.waitFor(`!document.querySelector('app-toast-notification')`);

    const chip = `app-manage-tags [data-tag-id="${tag.id}"]`;
    await scrollTo(`${chip} button`);
    await click(`${chip} button`, '+');
    await main.waitFor(`document.querySelector('${chip} button').textContent.trim() === '×'`);
    await assertReachable('app-manage-tags', ['Cancelar', 'Guardar Cambios']);
    await click('app-manage-tags button', 'Guardar Cambios');
    await main.waitFor(`!document.querySelector('app-manage-tags')`);
    account = { ...account, tags: [tag.id] };
    await fileUntil('profiles.json', [account], 'after assigning');
  });

  it('the tag-delete confirmation over it does too; "Cancelar" keeps the tag', { timeout: 60000 }, async () => {
    await openTagManager();
    await assertReachable('app-manage-tags', ['Cancelar', 'Guardar Cambios']);
    const chip = `app-manage-tags [data-tag-id="${tag.id}"]`;
    await scrollTo(`${chip} button[title="Eliminar etiqueta"]`);
    await hover(`${chip} button[title="Eliminar etiqueta"]`);
    await click(`${chip} button[title="Eliminar etiqueta"]`);
    await main.waitFor(`document.querySelector('app-confirmation-modal h2')?.textContent === 'Eliminar Etiqueta'`);
    await assertReachable('app-confirmation-modal', ['Cancelar', 'Eliminar']);
    await click('app-confirmation-modal button', 'Cancelar');
    await main.waitFor(`!document.querySelector('app-confirmation-modal')`);
    await click('app-manage-tags button', 'Cancelar');
    await main.waitFor(`!document.querySelector('app-manage-tags')`);
    await fileUntil('global-tags.json', [tag], 'after "Cancelar"');
    await fileUntil('profiles.json', [account], 'after "Cancelar"');
  });

  it('a click on "Eliminar" removes the account', { timeout: 60000 }, async () => {
    await openMenuEntry('Eliminar Cuenta');
    await main.waitFor(`!!document.querySelector('app-confirmation-modal [role=dialog]')`);
    await assertReachable('app-confirmation-modal', ['Cancelar', 'Eliminar']);
    await click('app-confirmation-modal button', 'Eliminar');
    await main.waitFor(`!document.querySelector('app-confirmation-modal')`);
    assert.deepEqual(await main.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
    await fileUntil('profiles.json', [], 'after "Eliminar"');
    await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === 0`);
  });
});
