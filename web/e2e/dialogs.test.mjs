// The dialogs in Chromium with the fake bridge: each one's flow as a user goes through it, its
// look against the stylesheet's colours and sizes, where the keyboard can go while it is open,
// and a screenshot of each kept in e2e/artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHarness } from './harness.mjs';
import { TAGS, profile } from './records.mjs';

const artifacts = join(dirname(fileURLToPath(import.meta.url)), 'artifacts');

const ANA = profile('a', 'Ana', { number: '600111222', tags: ['t1'] });
const BETO = profile('b', 'Beto');

// Theme colours as the engine reports them.
const oklch = (l, c, h) => `oklch(${l} ${c} ${h})`;
const C = {
  green950: oklch(0.266, 0.065, 152.934),
  green800: oklch(0.448, 0.119, 151.328),
  green700: oklch(0.527, 0.154, 150.069),
  green600: oklch(0.627, 0.194, 149.214),
  green500: oklch(0.723, 0.219, 149.579),
  gray800: oklch(0.278, 0.033, 256.848),
  gray700: oklch(0.373, 0.034, 259.733),
  gray500: oklch(0.551, 0.027, 264.364),
  gray400: oklch(0.707, 0.022, 261.325),
  gray300: oklch(0.872, 0.01, 258.338),
  gray200: oklch(0.928, 0.006, 264.531),
  zinc800: oklch(0.274, 0.006, 286.033),
  zinc700: oklch(0.37, 0.013, 285.805),
  zinc600: oklch(0.442, 0.017, 285.786),
  zinc300: oklch(0.871, 0.006, 286.286),
  red700: oklch(0.505, 0.213, 27.518),
  red600: oklch(0.577, 0.245, 27.325),
  red500: oklch(0.637, 0.237, 25.331),
  white: 'rgb(255, 255, 255)',
  panel: 'rgb(17, 23, 20)',
};
const SHADOW = 'rgba(0, 0, 0, 0.1) 0px 20px 25px -5px, rgba(0, 0, 0, 0.1) 0px 8px 10px -6px';

let h;
before(async () => {
  h = await startHarness();
  await mkdir(artifacts, { recursive: true });
});
after(() => h?.close());

async function openScreen({ answers, ...options } = {}) {
  const opened = await h.open({
    answers: { get_profiles: { result: [ANA, BETO] }, get_tags: { result: TAGS }, ...answers },
    viewport: { width: 960, height: 640 },
    ...options,
  });
  await opened.page.waitForSelector('[data-profile-id="b"]');
  await opened.page.waitForFunction(() => document.querySelector('link[rel=stylesheet]').media === 'all');
  return opened;
}

const sent = async (bridge, command) => (await bridge.calls()).filter((c) => c.command === command).map((c) => c.args);
const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r))));

/** Computed style values of the first element that matches. */
function style(page, selector, ...properties) {
  return page.evaluate(
    ([s, props]) => {
      const e = document.querySelector(s);
      if (!e) throw new Error(`no ${s}`);
      const cs = getComputedStyle(e);
      return Object.fromEntries(props.map((p) => [p, cs.getPropertyValue(p)]));
    },
    [selector, properties],
  );
}

/** Where the focus is: 'body', 'dialog' (inside `selector`) or the element outside it. */
const focusIn = (page, selector) =>
  page.evaluate((s) => {
    const a = document.activeElement;
    if (!a || a === document.body) return 'body';
    return a.closest(s) ? 'dialog' : a.outerHTML.slice(0, 100);
  }, selector);

/** Tab and Shift+Tab go round the dialog's own controls, both ways, and never leave it. */
async function assertTabStaysIn(page, selector) {
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press(key);
      assert.equal(await focusIn(page, selector), 'dialog', `${key} ${i + 1}`);
    }
  }
}

/** The look every dialog shares: the backdrop and the panel. */
async function assertFrame(page, dialog, width = 448) {
  // Black at 60 %, as the stylesheet mixes it.
  assert.deepEqual(await style(page, `${dialog} [data-dialog-backdrop]`, 'position', 'z-index', 'background-color', 'align-items', 'justify-content'), {
    position: 'fixed', 'z-index': '10', 'background-color': 'oklab(0 0 0 / 0.6)', 'align-items': 'center', 'justify-content': 'center',
  });
  const panel = await style(page, `${dialog} [role=dialog]`, 'background-color', 'border-top-color', 'border-top-width', 'border-radius', 'padding-top', 'box-shadow', 'color', 'width');
  // The stylesheet keeps empty ring and inset layers in front of the two shadows.
  panel['box-shadow'] = panel['box-shadow'].replaceAll('rgba(0, 0, 0, 0) 0px 0px 0px 0px, ', '');
  assert.deepEqual(
    panel,
    {
      'background-color': C.panel, 'border-top-color': C.green950, 'border-top-width': '1px', 'border-radius': '8px',
      'padding-top': '24px', 'box-shadow': SHADOW, color: C.gray200, width: `${width}px`,
    },
  );
  // Centred in the viewport.
  const box = await page.locator(`${dialog} [role=dialog]`).boundingBox();
  assert.ok(Math.abs(box.x + box.width / 2 - 480) <= 1 && Math.abs(box.y + box.height / 2 - 320) <= 1, JSON.stringify(box));
}

const assertTitle = async (page, dialog, text) =>
  assert.deepEqual(
    { text: (await page.textContent(`${dialog} h2`)).trim(), ...(await style(page, `${dialog} h2`, 'font-size', 'font-weight', 'text-align', 'color', 'margin-bottom')) },
    { text, 'font-size': '24px', 'font-weight': '700', 'text-align': 'center', color: C.white, 'margin-bottom': '16px' },
  );

const button = (page, dialog, text) => page.locator(`${dialog} button`, { hasText: text }).last();

async function buttonLook(page, dialog, text) {
  const b = button(page, dialog, text);
  const read = () => b.evaluate((e) => {
    const s = getComputedStyle(e);
    return { bg: s.backgroundColor, cursor: s.cursor, padding: s.padding, radius: s.borderRadius };
  });
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  const rest = await read();
  await b.hover({ force: true });
  await page.waitForFunction(
    ([sel, t, before]) => {
      const e = [...document.querySelectorAll(`${sel} button`)].filter((x) => x.textContent.includes(t)).at(-1);
      return getComputedStyle(e).backgroundColor !== before || e.disabled;
    },
    [dialog, text, rest.bg],
  ).catch(() => {});
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  const hovered = (await read()).bg;
  await page.mouse.move(2, 630);
  return { ...rest, hovered };
}

async function settleLook(page) {
  await page.evaluate(() => document.fonts.ready);
  await page.mouse.move(2, 630);
  await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a instanceof CSSTransition).map((a) => a.finished)));
}

async function openMenuEntry(page, id, entry) {
  await page.click(`[data-profile-id="${id}"] button[title="Abrir menú"]`);
  await page.click(`[data-profile-id="${id}"] app-profile-menu >> text=${entry}`);
}

describe('settings', () => {
  test('the slider stores every step while it is dragged; only the backdrop and "Close" close it, and the focus goes back to the gear', async () => {
    const { page } = await openScreen();
    const gear = page.locator('app-header button').first();
    await gear.click();
    await page.waitForSelector('app-settings #volume');
    assert.equal(await focusIn(page, 'app-settings'), 'dialog');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'volume');
    assert.equal(await page.inputValue('#volume'), '1');

    await assertFrame(page, 'app-settings');
    assert.deepEqual(await style(page, 'app-settings h2', 'text-align', 'color', 'font-size', 'font-weight'), {
      'text-align': 'start', color: C.gray200, 'font-size': '24px', 'font-weight': '700',
    });
    assert.deepEqual(await style(page, 'app-settings label', 'color', 'font-size', 'font-weight'), {
      color: C.zinc300, 'font-size': '14px', 'font-weight': '500',
    });
    assert.equal((await style(page, '#volume', 'accent-color'))['accent-color'], C.green700);
    const close = await buttonLook(page, 'app-settings', 'Close');
    assert.deepEqual(close, { bg: C.gray700, hovered: C.gray800, cursor: 'default', padding: '8px 16px', radius: '4px' });
    const slider = await page.locator('#volume').boundingBox();
    const closeBox = await button(page, 'app-settings', 'Close').boundingBox();
    assert.equal((await style(page, 'app-settings button', 'margin-top'))['margin-top'], '32px');
    assert.equal(Math.round(closeBox.y - (slider.y + slider.height)), 32);

    // Dragged from its end to 0.7: stored while the button is still down.
    const thumb = 16;
    const at = (v) => slider.x + thumb / 2 + v * (slider.width - thumb);
    await page.mouse.move(at(1), slider.y + slider.height / 2);
    await page.mouse.down();
    await page.mouse.move(at(0.7), slider.y + slider.height / 2, { steps: 6 });
    assert.equal(await page.evaluate(() => localStorage.getItem('notificationVolume')), '0.7');
    await page.mouse.up();

    await page.screenshot({ path: join(artifacts, 'settings.png') });

    await page.keyboard.press('Escape');
    await page.click('app-settings h2');
    await nextFrame(page);
    assert.ok(await page.isVisible('app-settings [role=dialog]'));
    await assertTabStaysIn(page, 'app-settings');

    // Pressed in the panel and released on the backdrop: a drag, not a click on the backdrop.
    const title = await page.locator('app-settings h2').boundingBox();
    await page.mouse.move(title.x + 5, title.y + 5);
    await page.mouse.down();
    await page.mouse.move(900, 600, { steps: 4 });
    await page.mouse.up();
    await nextFrame(page);
    assert.ok(await page.isVisible('app-settings [role=dialog]'));

    await page.mouse.click(900, 600); // the backdrop
    await page.waitForSelector('app-settings', { state: 'detached' });
    assert.equal(await gear.evaluate((e) => e === document.activeElement), true);

    await gear.click();
    assert.equal(await page.inputValue('#volume'), '0.7');
    await button(page, 'app-settings', 'Close').click();
    await page.waitForSelector('app-settings', { state: 'detached' });
  });
});

describe('add account', () => {
  const addButton = (page) => page.locator('app-header button', { hasText: 'Agregar Cuenta' });
  const errorLine = (page) => page.locator('app-add-profile p.text-red-500');
  // Only the phone field visited and the name left empty: the button disabled, without the warning.
  async function phoneOnlyDisablesSilently(page, submit) {
    await page.click('#profileNumber');
    await page.keyboard.type('5512345678');
    await page.click('app-add-profile h2');
    await nextFrame(page);
    assert.equal(await submit.isDisabled(), true);
    assert.equal(await errorLine(page).count(), 0);
  }

  test('a click on the button of the fresh form sends nothing and shows nothing; the name typed and Enter add it, and the focus goes back', async () => {
    const { page, bridge } = await openScreen();
    await addButton(page).click();
    await page.waitForSelector('#profileName');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'profileName');

    await button(page, 'app-add-profile', 'Agregar Cuenta').click();
    await nextFrame(page);
    assert.deepEqual(await sent(bridge, 'add_profile'), []);
    assert.equal(await errorLine(page).count(), 0);
    assert.equal(await button(page, 'app-add-profile', 'Agregar Cuenta').isEnabled(), true);

    await page.click('#profileName');
    await page.keyboard.type('  Ana  ');
    await bridge.answer('add_profile', { hold: true });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    assert.deepEqual(await sent(bridge, 'add_profile'), [{ name: '  Ana  ' }]);
    assert.ok(await page.isVisible('app-add-profile [role=dialog]'), 'open until the answer');
    await bridge.release('add_profile', { result: [ANA, BETO, profile('c', '  Ana  ')] });
    await page.waitForSelector('app-add-profile', { state: 'detached' });
    await page.waitForSelector('[data-profile-id="c"]');
    assert.equal(await addButton(page).evaluate((e) => e === document.activeElement), true);
  });

  test('a visited empty name shows the warning and disables the button; only the phone visited disables it silently', async () => {
    const { page, bridge } = await openScreen();
    await addButton(page).click();
    await page.waitForSelector('#profileName');
    const submit = button(page, 'app-add-profile', 'Agregar Cuenta');

    await phoneOnlyDisablesSilently(page, submit);

    await page.click('#profileName');
    await page.click('app-add-profile h2');
    await nextFrame(page);
    assert.equal((await errorLine(page).textContent()).trim(), '¡Ojo! El nombre es obligatorio.');
    assert.deepEqual(await style(page, 'app-add-profile p.text-red-500', 'color', 'font-size', 'margin-top'), {
      color: C.red500, 'font-size': '14px', 'margin-top': '8px',
    });
    assert.equal((await style(page, 'app-add-profile p.text-red-500 span', 'font-weight'))['font-weight'], '500');
    assert.deepEqual(await buttonLook(page, 'app-add-profile', 'Agregar Cuenta'), {
      bg: C.gray500, hovered: C.gray500, cursor: 'not-allowed', padding: '8px 16px', radius: '6px',
    });
    await page.keyboard.press('Enter'); // nowhere to go: the form is invalid
    await page.focus('#profileNumber');
    await page.keyboard.press('Enter');

    await assertFrame(page, 'app-add-profile');
    await assertTitle(page, 'app-add-profile', 'Agregar Nueva Cuenta');
    assert.deepEqual(await page.locator('app-add-profile label').allTextContents(), ['Nombre de la cuenta', 'Número de teléfono (opcional)']);
    assert.deepEqual(await style(page, 'label[for=profileName]', 'display', 'color', 'font-size', 'font-weight', 'margin-bottom'), {
      display: 'block', color: C.gray300, 'font-size': '14px', 'font-weight': '500', 'margin-bottom': '8px',
    });
    assert.equal((await style(page, 'label[for=profileNumber]', 'color')).color, C.zinc300);
    assert.deepEqual(
      await page.$$eval('app-add-profile input', (inputs) => inputs.map((i) => [i.id, i.placeholder, i.autocomplete])),
      [['profileName', 'Ej: Cuenta de trabajo', 'off'], ['profileNumber', 'Ej: 5512345678', 'off']],
    );
    assert.deepEqual(await style(page, '#profileName', 'background-color', 'border-top-color', 'color', 'font-size', 'border-radius', 'padding-top', 'width'), {
      'background-color': C.zinc700, 'border-top-color': C.zinc600, color: C.white, 'font-size': '14px', 'border-radius': '8px', 'padding-top': '10px', width: '398px',
    });
    assert.equal((await style(page, '#profileNumber', 'border-top-color'))['border-top-color'], C.green500, 'focused');
    await page.click('app-add-profile h2');
    assert.equal((await style(page, '#profileNumber', 'border-top-color'))['border-top-color'], C.zinc800);
    assert.deepEqual(await buttonLook(page, 'app-add-profile', 'Cancelar'), {
      bg: C.gray700, hovered: C.gray800, cursor: 'pointer', padding: '8px 16px', radius: '6px',
    });
    assert.deepEqual(await style(page, 'app-add-profile form > div:last-child', 'justify-content', 'column-gap', 'margin-top'), {
      'justify-content': 'flex-end', 'column-gap': '16px', 'margin-top': '24px',
    });

    await settleLook(page);
    await page.screenshot({ path: join(artifacts, 'add-profile.png') });

    await page.click('#profileName');
    await page.keyboard.type('Ana');
    await nextFrame(page);
    assert.equal(await errorLine(page).count(), 0);
    assert.equal(await submit.isEnabled(), true);
    assert.deepEqual(await buttonLook(page, 'app-add-profile', 'Agregar Cuenta'), {
      bg: C.green700, hovered: C.green800, cursor: 'pointer', padding: '8px 16px', radius: '6px',
    });

    // Neither the backdrop nor Escape closes it.
    await page.mouse.click(900, 600);
    await page.keyboard.press('Escape');
    await nextFrame(page);
    assert.ok(await page.isVisible('app-add-profile [role=dialog]'));
    await assertTabStaysIn(page, 'app-add-profile');
    await button(page, 'app-add-profile', 'Cancelar').click();
    await page.waitForSelector('app-add-profile', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'add_profile'), []);
  });
  // The field that the dialog focuses on opening is touched only when the user went into it. Two
  // things done before the case must not count as going into it: Escape, and the window sent to
  // the back and brought again (the field loses the focus with the window and has it again).
  describe('the three cases hold after', () => {
    const before = {
      Escape: (page) => page.keyboard.press('Escape'),
      'a window switch': async (page, context) => {
        // A page in front of this one, as another window would be: this page loses the focus.
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
        await page.evaluate(() => {
          window.blurs = [];
          document.querySelector('#profileName').addEventListener('blur', () => window.blurs.push(document.hasFocus()));
        });
        const other = await context.newPage();
        await other.bringToFront();
        await page.waitForFunction(() => !document.hasFocus());
        await page.bringToFront();
        await page.waitForFunction(() => document.hasFocus());
        await other.close();
        assert.deepEqual(await page.evaluate(() => window.blurs), [false], 'the field lost the focus with the window');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'profileName', 'and has it again');
      },
    };

    for (const [name, act] of Object.entries(before)) {
      test(name, async () => {
        const { page, context, bridge } = await openScreen();
        const submit = button(page, 'app-add-profile', 'Agregar Cuenta');
        async function openFresh() {
          if (await page.locator('app-add-profile').count()) {
            await button(page, 'app-add-profile', 'Cancelar').click();
            await page.waitForSelector('app-add-profile', { state: 'detached' });
          }
          await addButton(page).click();
          await page.waitForSelector('#profileName');
          assert.equal(await page.evaluate(() => document.activeElement.id), 'profileName');
          await act(page, context);
        }

        // The untouched empty form: the button sends nothing and shows nothing.
        await openFresh();
        await submit.click();
        await nextFrame(page);
        assert.deepEqual(await sent(bridge, 'add_profile'), []);
        assert.equal(await errorLine(page).count(), 0);
        assert.equal(await submit.isEnabled(), true);

        // Only the phone field touched: disabled, without the error line.
        await openFresh();
        await phoneOnlyDisablesSilently(page, submit);

        // The name field gone into and left empty: the error line and the button disabled.
        await openFresh();
        await page.click('#profileName');
        await page.click('app-add-profile h2');
        await nextFrame(page);
        assert.equal((await errorLine(page).textContent()).trim(), '¡Ojo! El nombre es obligatorio.');
        assert.equal(await submit.isDisabled(), true);
        await page.click('#profileName');
        await page.keyboard.type('Ana');
        await nextFrame(page);
        assert.equal(await errorLine(page).count(), 0);
        assert.equal(await submit.isEnabled(), true);
      });
    }
  });

  test('an answer that comes after "Cancelar" leaves the dialog opened again alone, with its text; the list is taken', async () => {
    const { page, bridge } = await openScreen();
    await addButton(page).click();
    await page.waitForSelector('#profileName');
    await page.keyboard.type('Primera');
    await bridge.answer('add_profile', { hold: true });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    await button(page, 'app-add-profile', 'Cancelar').click();
    await page.waitForSelector('app-add-profile', { state: 'detached' });

    await addButton(page).click();
    await page.waitForSelector('#profileName');
    await page.keyboard.type('Segunda');
    await bridge.release('add_profile', { result: [ANA, BETO, profile('c', 'Primera')] });
    await page.waitForSelector('[data-profile-id="c"]');
    await nextFrame(page);
    assert.ok(await page.isVisible('app-add-profile [role=dialog]'));
    assert.equal(await page.inputValue('#profileName'), 'Segunda');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'profileName');
  });
});

describe('edit account', () => {
  test('filled from the card\'s profile; Enter saves it over what events brought in; an empty number is left out', async () => {
    const { page, bridge } = await openScreen();
    await openMenuEntry(page, 'a', 'Editar Cuenta');
    await page.waitForSelector('app-edit-profile #name');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'name');
    assert.deepEqual([await page.inputValue('#name'), await page.inputValue('#number')], ['Ana', '600111222']);
    assert.deepEqual(await page.locator('app-edit-profile label').allTextContents(), ['Nombre del Perfil', 'Número de Teléfono (opcional)']);
    assert.deepEqual(await page.$$eval('app-edit-profile input', (i) => i.map((x) => x.placeholder)), ['', '']);
    await assertFrame(page, 'app-edit-profile');
    await assertTitle(page, 'app-edit-profile', 'Editar Perfil');

    await page.fill('#name', '');
    await nextFrame(page);
    assert.equal(await button(page, 'app-edit-profile', 'Guardar Cambios').isDisabled(), true);
    assert.equal(await page.locator('app-edit-profile p').count(), 0, 'no error text');
    await page.fill('#name', 'Ana María');
    await settleLook(page);
    await page.focus('#name');
    await page.screenshot({ path: join(artifacts, 'edit-profile.png') });

    const updated = { ...ANA, unread: true, is_logged_in: false, last_notification_date: '2026-12-17T09:05:00+01:00' };
    await bridge.emit('profile-updated', updated);
    await page.fill('#number', '');
    await bridge.answer('update_profile', { hold: true });
    await page.press('#number', 'Enter');
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    const { number: _, ...rest } = updated;
    assert.deepEqual(await sent(bridge, 'update_profile'), [{ profile: { ...rest, name: 'Ana María' } }]);
    await bridge.release('update_profile', { result: [{ ...rest, name: 'Ana María' }, BETO] });
    await page.waitForSelector('app-edit-profile', { state: 'detached' });
    assert.equal(await page.textContent('[data-profile-id="a"] h3'), 'Ana María');
  });

  test('Escape closes it without saving, with a modifier it does not; the backdrop does nothing', async () => {
    const { page, bridge } = await openScreen();
    await openMenuEntry(page, 'b', 'Editar Cuenta');
    await page.waitForSelector('app-edit-profile #name');
    await page.fill('#name', 'Otro');
    for (const press of ['Shift+Escape', 'Control+Escape', 'Alt+Escape']) await page.keyboard.press(press);
    await page.mouse.click(900, 600);
    await nextFrame(page);
    assert.ok(await page.isVisible('app-edit-profile [role=dialog]'));
    await assertTabStaysIn(page, 'app-edit-profile');
    await page.keyboard.press('Escape');
    await page.waitForSelector('app-edit-profile', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'update_profile'), []);
  });
});

/** Elements of the open confirmation that carry a tooltip, its own element included. */
const withTooltip = (page) =>
  page.$$eval('app-confirmation-modal, app-confirmation-modal *', (all) =>
    all.filter((e) => e.hasAttribute('title')).map((e) => e.outerHTML.slice(0, 60)),
  );

describe('account deletion', () => {
  test('asks by name; Escape keeps the account, "Eliminar" removes it and closes when the answer comes', async () => {
    const { page, bridge } = await openScreen();
    await openMenuEntry(page, 'a', 'Eliminar Cuenta');
    await page.waitForSelector('app-confirmation-modal [role=dialog]');
    assert.equal(await focusIn(page, 'app-confirmation-modal'), 'dialog');
    await assertFrame(page, 'app-confirmation-modal');
    await assertTitle(page, 'app-confirmation-modal', 'Confirmar Eliminación');
    const message = 'app-confirmation-modal h2 + div';
    assert.equal(await page.textContent(message), '¿Estás seguro de eliminar la cuenta: Ana? Esta acción no se pude deshacer.');
    assert.deepEqual(await style(page, message, 'color', 'text-align', 'margin-bottom'), {
      color: C.gray300, 'text-align': 'center', 'margin-bottom': '24px',
    });
    assert.deepEqual((await page.locator('app-confirmation-modal button').allTextContents()).map((t) => t.trim()), ['Cancelar', 'Eliminar']);
    assert.deepEqual(await withTooltip(page), [], 'no tooltip over the dialog');
    assert.deepEqual(await buttonLook(page, 'app-confirmation-modal', 'Eliminar'), {
      bg: C.red600, hovered: C.red700, cursor: 'pointer', padding: '8px 16px', radius: '6px',
    });
    await settleLook(page);
    await page.screenshot({ path: join(artifacts, 'confirmation.png') });
    await assertTabStaysIn(page, 'app-confirmation-modal');

    await page.mouse.click(900, 600);
    await page.keyboard.press('Control+Escape');
    await nextFrame(page);
    assert.ok(await page.isVisible('app-confirmation-modal [role=dialog]'));
    await page.keyboard.press('Escape');
    await page.waitForSelector('app-confirmation-modal', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'remove_profile'), []);

    await openMenuEntry(page, 'a', 'Eliminar Cuenta');
    await bridge.answer('remove_profile', { hold: true });
    await button(page, 'app-confirmation-modal', 'Eliminar').click();
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    assert.ok(await page.isVisible('app-confirmation-modal [role=dialog]'), 'open until the answer');
    await bridge.release('remove_profile', { result: [BETO] });
    await page.waitForSelector('app-confirmation-modal', { state: 'detached' });
    await page.waitForSelector('[data-profile-id="a"]', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'remove_profile'), [{ id: 'a' }]);
  });
});

describe('the tag manager', () => {
  const chip = (id) => `app-manage-tags [data-tag-id="${id}"]`;
  const assignedRow = (page) =>
    page.evaluate(() => {
      const h = [...document.querySelectorAll('app-manage-tags h3')].find((x) => x.textContent === 'Etiquetas Asignadas a este Perfil');
      return [...h.parentElement.querySelectorAll('span')].map((s) => s.textContent);
    });
  const opacity = async (page, selector) => Number((await style(page, selector, 'opacity')).opacity);
  const toastTitles = (page) => page.locator('app-toast-notification p.font-medium').allTextContents();

  async function openTags(page, id = 'a') {
    await openMenuEntry(page, id, 'Gestionar Etiquetas');
    await page.waitForSelector('#new-tag');
  }

  test('creates a tag with Enter in the drawn colour, assigns by clicks and saves the assignment', async () => {
    const { page, bridge } = await openScreen();
    await openTags(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'new-tag');
    const picker = 'app-manage-tags input[type=color]';
    const drawn = await page.inputValue(picker);
    assert.match(drawn, /^#[0-9a-f]{6}$/);

    await page.keyboard.type('  Soporte  ');
    await page.keyboard.press('Shift+Enter');
    await nextFrame(page);
    assert.deepEqual(await sent(bridge, 'add_tag'), []);
    await bridge.answer('add_tag', { result: [...TAGS, { id: 't4', name: 'Soporte', color: drawn.toUpperCase() }] });
    await page.keyboard.press('Enter');
    await page.waitForSelector(chip('t4'));
    assert.deepEqual(await sent(bridge, 'add_tag'), [{ name: 'Soporte', color: drawn.toUpperCase() }]);
    assert.deepEqual(await toastTitles(page), ['Etiqueta creada']);
    assert.equal(await page.inputValue('#new-tag'), '');

    // Not assigned: faded with "+"; a click on the chip assigns it and it joins the row at its end.
    assert.equal(await opacity(page, chip('t2')), 0.5);
    assert.equal((await page.textContent(`${chip('t2')} button`)).trim(), '+');
    await page.click(`${chip('t2')} span`);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-tag-id="t2"]')).opacity === '1');
    assert.equal((await page.textContent(`${chip('t2')} button`)).trim(), '×');
    await page.click(`${chip('t4')} button:text("+")`);
    await nextFrame(page);
    assert.deepEqual(await assignedRow(page), ['Trabajo', 'Ventas', 'Soporte']);

    await bridge.answer('update_profile', { hold: true });
    await button(page, 'app-manage-tags', 'Guardar Cambios').click();
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    assert.deepEqual(await sent(bridge, 'update_profile'), [{ profile: { ...ANA, tags: ['t1', 't2', 't4'] } }]);
    await bridge.release('update_profile', { result: [{ ...ANA, tags: ['t1', 't2', 't4'] }, BETO] });
    await page.waitForSelector('app-manage-tags', { state: 'detached' });
    assert.deepEqual(await page.locator('[data-profile-id="a"] .rounded-full.text-white').allTextContents(), ['Trabajo', 'Ventas', 'Soporte']);
  });

  test('the pencil and the bin fade in over the chip; editing ends on a click outside the edit row, and "✓" saves', async () => {
    const { page, bridge } = await openScreen();
    await openTags(page);
    const pencil = `${chip('t2')} button[title="Editar etiqueta"]`;
    assert.equal(await opacity(page, pencil), 0);
    await page.hover(`${chip('t2')} span`);
    await page.waitForFunction((s) => getComputedStyle(document.querySelector(s)).opacity === '1', pencil);
    await page.click(pencil);
    await page.waitForSelector('.tag-edit-form');
    assert.equal(await page.evaluate(() => !!document.activeElement.closest('.tag-edit-form')), true);
    assert.equal(await page.inputValue('.tag-edit-form input[type=text]'), 'Ventas');

    await page.click('.tag-edit-form input[type=text]');
    await nextFrame(page);
    assert.equal(await page.locator('.tag-edit-form').count(), 1, 'a click inside the row');
    await page.click('app-manage-tags h2');
    await page.waitForSelector('.tag-edit-form', { state: 'detached' });

    await page.hover(`${chip('t2')} span`);
    await page.click(pencil);
    await page.fill('.tag-edit-form input[type=text]', '  Comercial ');
    await bridge.answer('update_tag', { result: [TAGS[0], { ...TAGS[1], name: 'Comercial' }, TAGS[2]] });
    await page.click('.tag-edit-form button:text("✓")');
    await page.waitForSelector('.tag-edit-form', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'update_tag'), [{ id: 't2', name: 'Comercial', color: '#d97706' }]);
    assert.deepEqual(await toastTitles(page), ['Etiqueta actualizada']);

    // The edit row's look, then Escape twice: the editing ends, then the dialog closes unsaved.
    await page.hover(`${chip('t3')} span`);
    await page.click(`${chip('t3')} button[title="Editar etiqueta"]`);
    await page.click(`${chip('t1')} button:text("×")`);
    assert.equal(await page.locator('.tag-edit-form').count(), 1, 'the chips\' buttons leave it open');
    assert.deepEqual(await style(page, '.tag-edit-form', 'background-color', 'column-gap', 'padding-top', 'border-radius'), {
      'background-color': C.zinc700, 'column-gap': '8px', 'padding-top': '8px', 'border-radius': '8px',
    });
    await settleLook(page);
    await page.hover(`${chip('t2')} span`);
    await page.waitForFunction((s) => getComputedStyle(document.querySelector(s)).opacity === '1', pencil);
    await page.screenshot({ path: join(artifacts, 'manage-tags.png') });
    await page.keyboard.press('Escape');
    await page.waitForSelector('.tag-edit-form', { state: 'detached' });
    assert.ok(await page.isVisible('app-manage-tags [role=dialog]'));
    await assertTabStaysIn(page, 'app-manage-tags');
    await page.keyboard.press('Escape');
    await page.waitForSelector('app-manage-tags', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'update_profile'), []);
  });

  test('deleting: the confirmation lies above, the refusal shows its toast and the tag stays; one Escape closes both', async () => {
    const { page, bridge } = await openScreen();
    await openTags(page);
    await assertFrame(page, 'app-manage-tags', 512);
    await assertTitle(page, 'app-manage-tags', 'Gestionar Etiquetas para Ana');
    assert.deepEqual(await style(page, 'app-manage-tags h3', 'font-size', 'font-weight', 'color', 'margin-bottom'), {
      'font-size': '18px', 'font-weight': '500', color: C.gray300, 'margin-bottom': '12px',
    });
    assert.ok(parseFloat((await style(page, chip('t1'), 'border-radius'))['border-radius']) > 1e6, 'a pill');
    assert.deepEqual(await style(page, `${chip('t1')}`, 'padding', 'color', 'font-size', 'background-color', 'cursor'), {
      padding: '4px 12px', color: C.white, 'font-size': '14px', 'background-color': 'rgb(37, 99, 235)', cursor: 'pointer',
    });
    assert.deepEqual(await buttonLook(page, 'app-manage-tags', 'Crear'), {
      bg: C.green600, hovered: C.green700, cursor: 'default', padding: '8px 16px', radius: '6px',
    });
    assert.equal((await style(page, 'app-manage-tags input[type=color]', 'height'))['height'], '40px');

    await page.hover(`${chip('t1')} span`);
    await page.click(`${chip('t1')} button[title="Eliminar etiqueta"]`);
    const confirmation = 'app-confirmation-modal';
    await page.waitForSelector(`${confirmation} [role=dialog]`);
    assert.equal(await page.textContent(`${confirmation} h2`), 'Eliminar Etiqueta');
    assert.equal(
      await page.textContent(`${confirmation} h2 + div`),
      '¿Estás seguro de que quieres eliminar la etiqueta "Trabajo"? Solo se puede eliminar si no está asignada a ningún perfil.',
    );
    assert.equal(await focusIn(page, confirmation), 'dialog');
    assert.deepEqual(await withTooltip(page), []);
    await settleLook(page);
    await page.screenshot({ path: join(artifacts, 'tag-confirmation.png') });
    await assertTabStaysIn(page, confirmation);

    await bridge.answer('remove_tag', { error: 'Cannot delete tag that is assigned to profiles' });
    await button(page, confirmation, 'Eliminar').click();
    await page.waitForSelector(confirmation, { state: 'detached' });
    await page.waitForFunction(() => document.querySelectorAll('app-toast-notification').length === 1);
    assert.deepEqual(await toastTitles(page), ['Error al eliminar etiqueta']);
    assert.equal(
      await page.textContent('app-toast-notification p.text-gray-400'),
      'No se puede eliminar la etiqueta porque está asignada a uno o más perfiles.',
    );
    assert.ok(await page.isVisible(chip('t1')));
    // The focus is back in the tag manager, on the bin that asked.
    assert.equal(await page.evaluate(() => document.activeElement.title), 'Eliminar etiqueta');

    await page.hover(`${chip('t3')} span`);
    await page.click(`${chip('t3')} button[title="Eliminar etiqueta"]`);
    await page.waitForSelector(`${confirmation} [role=dialog]`);
    await page.keyboard.press('Escape');
    await page.waitForSelector(confirmation, { state: 'detached' });
    await page.waitForSelector('app-manage-tags', { state: 'detached' });
    assert.deepEqual(await sent(bridge, 'remove_tag'), [{ id: 't1' }]);
    assert.deepEqual(await sent(bridge, 'update_profile'), []);
  });
});

test('no dialog leaves a console error behind', async () => {
  const { page, logs } = await openScreen();
  await page.locator('app-header button').first().click();
  await page.waitForSelector('app-settings [role=dialog]');
  await page.mouse.click(900, 600);
  await page.waitForSelector('app-settings', { state: 'detached' });
  await openMenuEntry(page, 'a', 'Gestionar Etiquetas');
  await page.waitForSelector('#new-tag');
  await page.keyboard.press('Escape');
  await page.waitForSelector('app-manage-tags', { state: 'detached' });
  assert.deepEqual(logs.filter((l) => l.type === 'error' || l.type === 'pageerror'), []);
});
