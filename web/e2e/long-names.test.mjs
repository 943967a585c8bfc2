// Every dialog with names far longer than the window holds, and in a window too short for the
// dialog: the panel stays inside the window, long words break instead of widening it, and the
// buttons lie where a click reaches them (a mouse click at their place does their work).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';
import { TAGS, profile } from './records.mjs';

/** `length` characters: 300 letters without a space, then words. */
export function longText(length) {
  const words = ['cuenta', 'de', 'atención', 'al', 'cliente', 'zona', 'norte'];
  let text = 'abcdefghijklmnopqrstuvwxyz'.repeat(12).slice(0, 300);
  for (let i = 0; text.length < length; i++) text += ' ' + words[i % words.length];
  return text.slice(0, length - 1) + 'x';
}

const LONG_TAG = { id: 't9', name: longText(600), color: '#0d9488' };
const LONG = profile('a', longText(1500), { number: '600111222', tags: ['t1', 't9'] });
const TAG_LIST = [...TAGS, LONG_TAG];

let h;
before(async () => (h = await startHarness()));
after(() => h?.close());

async function openScreen(viewport) {
  const opened = await h.open({
    answers: { get_profiles: { result: [LONG, profile('b', 'Beto')] }, get_tags: { result: TAG_LIST } },
    viewport,
  });
  await opened.page.waitForSelector('[data-profile-id="b"]');
  await opened.page.waitForFunction(() => document.querySelector('link[rel=stylesheet]').media === 'all');
  return opened;
}

async function openMenuEntry(page, entry) {
  await page.click('[data-profile-id="a"] button[title="Abrir menú"]');
  await page.click(`[data-profile-id="a"] app-profile-menu >> text=${entry}`);
}

const sent = async (bridge, command) => (await bridge.calls()).filter((c) => c.command === command).map((c) => c.args);

/**
 * Where the topmost dialog `selector` stands: its panel inside the window and not widened, and for
 * each button of `texts` whether its four corners and centre are its own under the pointer.
 */
function reach(page, selector, texts) {
  return page.evaluate(
    ([s, wanted]) => {
      const panel = [...document.querySelectorAll(`${s} [role=dialog]`)].at(-1);
      const p = panel.getBoundingClientRect();
      const buttons = {};
      for (const text of wanted) {
        const b = [...panel.querySelectorAll('button')].filter((x) => x.textContent.trim() === text).at(-1);
        const r = b.getBoundingClientRect();
        const points = [
          [r.left + 2, r.top + 2],
          [r.right - 2, r.top + 2],
          [r.left + 2, r.bottom - 2],
          [r.right - 2, r.bottom - 2],
          [r.left + r.width / 2, r.top + r.height / 2],
        ];
        buttons[text] = points.every(([x, y]) => b.contains(document.elementFromPoint(x, y)));
      }
      return {
        inWindow: p.top >= 0 && p.left >= 0 && p.bottom <= innerHeight && p.right <= innerWidth,
        widened: panel.scrollWidth > panel.clientWidth,
        buttons,
      };
    },
    [selector, texts],
  );
}

/** A real mouse click at the centre of the last button of the dialog with that text. */
async function clickAt(page, selector, text) {
  const at = await page.evaluate(
    ([s, t]) => {
      const b = [...document.querySelectorAll(`${s} [role=dialog] button`)].filter((x) => x.textContent.trim() === t).at(-1);
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    },
    [selector, text],
  );
  await page.mouse.click(at.x, at.y);
}

async function openTagDeletion(page) {
  await openMenuEntry(page, 'Gestionar Etiquetas');
  await page.hover('[data-tag-id="t9"] > span');
  await page.click('[data-tag-id="t9"] button[title="Eliminar etiqueta"]');
}

// The usual window, where the long names alone make a dialog too tall, and one too short for any
// dialog.
const USUAL = { width: 800, height: 600 };
const SHORT = { width: 640, height: 200 };

// Each dialog: the windows it is tried in (those that show no name on more than one line only in
// the short one), how it opens, its buttons, the one clicked and what shows that the click did
// its work. The buttons of a row stay on screen while the content scrolls; the settings dialog's
// one button ends its content, which is scrolled to first.
const DIALOGS = [
  {
    name: 'settings',
    windows: [SHORT],
    selector: 'app-settings',
    open: (page) => page.locator('app-header button').first().click(),
    buttons: ['Close'],
    scrollTo: true,
    click: 'Close',
    done: async ({ page }) => page.waitForSelector('app-settings', { state: 'detached' }),
  },
  {
    name: 'add account, with the warning shown',
    windows: [SHORT],
    selector: 'app-add-profile',
    open: async (page) => {
      await page.locator('app-header button', { hasText: 'Agregar Cuenta' }).click();
      await page.waitForSelector('#profileName');
      await page.click('#profileName');
      await page.click('#profileNumber');
      await page.waitForSelector('app-add-profile p.text-red-500');
    },
    buttons: ['Cancelar', 'Agregar Cuenta'],
    click: 'Cancelar',
    done: async ({ page, bridge }) => {
      await page.waitForSelector('app-add-profile', { state: 'detached' });
      assert.deepEqual(await sent(bridge, 'add_profile'), []);
    },
  },
  {
    name: 'edit account',
    windows: [SHORT],
    selector: 'app-edit-profile',
    open: (page) => openMenuEntry(page, 'Editar Cuenta'),
    buttons: ['Cancelar', 'Guardar Cambios'],
    click: 'Guardar Cambios',
    done: async ({ page, bridge }) => {
      await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'update_profile'));
      assert.deepEqual(await sent(bridge, 'update_profile'), [{ profile: LONG }]);
    },
  },
  {
    name: 'account deletion',
    windows: [USUAL, SHORT],
    selector: 'app-confirmation-modal',
    open: (page) => openMenuEntry(page, 'Eliminar Cuenta'),
    buttons: ['Cancelar', 'Eliminar'],
    click: 'Eliminar',
    done: async ({ page, bridge }) => {
      await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'remove_profile'));
      assert.deepEqual(await sent(bridge, 'remove_profile'), [{ id: 'a' }]);
    },
  },
  {
    name: 'tag manager',
    windows: [USUAL, SHORT],
    selector: 'app-manage-tags',
    open: (page) => openMenuEntry(page, 'Gestionar Etiquetas'),
    buttons: ['Cancelar', 'Guardar Cambios'],
    click: 'Guardar Cambios',
    done: async ({ page, bridge }) => {
      await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'update_profile'));
      assert.deepEqual(await sent(bridge, 'update_profile'), [{ profile: LONG }]);
    },
  },
  {
    name: 'tag deletion over the tag manager',
    windows: [USUAL, SHORT],
    selector: 'app-confirmation-modal',
    open: openTagDeletion,
    buttons: ['Cancelar', 'Eliminar'],
    click: 'Eliminar',
    done: async ({ page, bridge }) => {
      await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'remove_tag'));
      assert.deepEqual(await sent(bridge, 'remove_tag'), [{ id: 't9' }]);
    },
  },
];

for (const viewport of [USUAL, SHORT]) {
  describe(`in a ${viewport.width} x ${viewport.height} window`, () => {
    for (const dialog of DIALOGS.filter((d) => d.windows.includes(viewport))) {
      test(dialog.name, async () => {
        const { page, bridge } = await openScreen(viewport);
        await dialog.open(page);
        await page.waitForSelector(`${dialog.selector} [role=dialog]`);
        await page.evaluate(() => document.fonts.ready);
        await page.mouse.move(1, 1);

        const places = [];
        const where = async (what) => places.push({ what, ...(await reach(page, dialog.selector, dialog.buttons)) });
        const scroll = (to) =>
          page.evaluate(
            ([s, end]) => {
              const panel = [...document.querySelectorAll(`${s} [role=dialog]`)].at(-1);
              panel.scrollTop = end ? panel.scrollHeight : 0;
            },
            [dialog.selector, to],
          );
        if (!dialog.scrollTo) {
          await scroll(false);
          await where('at the top');
        }
        await scroll(true);
        await where('at the end');
        const all = Object.fromEntries(dialog.buttons.map((b) => [b, true]));
        assert.deepEqual(places, places.map(({ what }) => ({ what, inWindow: true, widened: false, buttons: all })));

        await clickAt(page, dialog.selector, dialog.click);
        await dialog.done({ page, bridge });
      });
    }
  });
}

test('the long names and tags are shown whole, broken over lines', async () => {
  const { page } = await openScreen(USUAL);
  await openMenuEntry(page, 'Gestionar Etiquetas');
  await page.waitForSelector('[data-tag-id="t9"]');
  // Not through the pointer: this is about the texts, wherever the button lies.
  await page.evaluate(() => document.querySelector('[data-tag-id="t9"] button[title="Eliminar etiqueta"]').click());
  await page.waitForSelector('app-confirmation-modal [role=dialog]');
  const shown = await page.evaluate(() => {
    const text = (s) => document.querySelector(s).textContent.trim();
    const fits = (s) => [...document.querySelectorAll(s)].every((e) => e.scrollWidth <= e.clientWidth && e.getBoundingClientRect().width <= e.closest('[role=dialog]').clientWidth);
    return {
      title: text('app-manage-tags h2'),
      chip: text('[data-tag-id="t9"] > span'),
      message: text('app-confirmation-modal h2 + div'),
      fit: [fits('app-manage-tags h2'), fits('app-manage-tags [data-tag-id] > span'), fits('app-manage-tags h3 + div > span'), fits('app-confirmation-modal h2 + div')],
    };
  });
  assert.deepEqual(shown, {
    title: `Gestionar Etiquetas para ${LONG.name}`,
    chip: LONG_TAG.name,
    message: `¿Estás seguro de que quieres eliminar la etiqueta "${LONG_TAG.name}"? Solo se puede eliminar si no está asignada a ningún perfil.`,
    fit: [true, true, true, true],
  });
});

// Outside the dialogs the long tag shows on its account's card and in the notice that tells it
// was deleted: both keep it inside their boxes, and the notice's close button stays in reach.
test('a card and a notice with the long tag keep it inside their boxes', async () => {
  const { page, bridge } = await openScreen(USUAL);
  const card = await page.evaluate(() => {
    const box = document.querySelector('[data-profile-id="a"]').getBoundingClientRect();
    const chips = [...document.querySelectorAll('[data-profile-id="a"] span.rounded-full')];
    return chips.every((c) => {
      const r = c.getBoundingClientRect();
      return r.left >= box.left && r.right <= box.right && c.scrollWidth <= c.clientWidth;
    });
  });
  assert.equal(card, true);

  await bridge.answer('remove_tag', { result: TAGS });
  await openTagDeletion(page);
  await page.waitForSelector('app-confirmation-modal [role=dialog]');
  await clickAt(page, 'app-confirmation-modal', 'Eliminar');
  await page.waitForSelector('app-toast-notification > div');
  const notice = await page.evaluate(() => {
    const box = document.querySelector('app-toast-notification > div');
    const r = box.getBoundingClientRect();
    const close = box.querySelector('button').getBoundingClientRect();
    return {
      inWindow: r.left >= 0 && r.right <= innerWidth,
      widened: box.scrollWidth > box.clientWidth,
      close: close.left >= r.left && close.right <= r.right,
      message: box.querySelector('p + p').textContent.trim(),
    };
  });
  assert.deepEqual(notice, {
    inWindow: true,
    widened: false,
    close: true,
    message: `La etiqueta "${LONG_TAG.name}" ha sido eliminada exitosamente.`,
  });
});
