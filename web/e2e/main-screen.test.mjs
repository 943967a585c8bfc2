// The main screen in Chromium: the overlay's rectangle and how it closes, the card menus, the
// grid's columns, and a screenshot of three cards kept in e2e/artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHarness } from './harness.mjs';
import { TAGS, profile } from './records.mjs';

const artifacts = join(dirname(fileURLToPath(import.meta.url)), 'artifacts');

const hoursAgo = (h) => new Date(Date.now() - h * 3600e3).toISOString();
const PROFILES = [
  profile('a', 'Atención al cliente', { number: '+34 600 111 222', tags: ['t1', 't2'], unread: true, last_notification_date: hoursAgo(1) }),
  profile('b', 'Personal', { number: '+34 611 333 444', tags: ['t3'], muted: true, last_notification_date: hoursAgo(30) }),
  profile('c', 'Ventas Norte', { is_logged_in: false }),
];

let h;
before(async () => (h = await startHarness()));
after(() => h?.close());

async function openScreen({ answers, ...options } = {}) {
  const opened = await h.open({ answers: { get_profiles: { result: PROFILES }, get_tags: { result: TAGS }, ...answers }, ...options });
  await opened.page.waitForSelector('[data-profile-id="c"]');
  return opened;
}

const sent = async (bridge, command) => (await bridge.calls()).filter((c) => c.command === command);
const overlayHeading = (page) =>
  page.evaluate(() => document.querySelector('app-expanded-webview h2')?.textContent.replace(/\s+/g, ' ').trim() ?? null);
const footer = (id) => `[data-profile-id="${id}"] >> text=Click para expandir WhatsApp`;

describe('the messaging overlay', () => {
  test('in an 800 x 600 window the show request carries x 16, y 64, width 768, height 520, also from a scrolled page', async () => {
    const many = [...PROFILES, ...'defghi'.split('').map((id) => profile(id, `Cuenta ${id}`))];
    const { page, bridge } = await openScreen({ answers: { get_profiles: { result: many } } });
    await bridge.answer('show_webview_js_style', { hold: true });
    // The last card sits below the fold: the page scrolls to it, the overlay does not move.
    await page.click(footer('i'));
    await page.waitForFunction(() => document.getElementById('expanded-webview-container'));
    assert.ok(await page.evaluate(() => window.scrollY > 0), 'the page scrolled to the card');
    assert.equal(await overlayHeading(page), 'Cuenta i (Cargando...)');
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    assert.deepEqual((await sent(bridge, 'show_webview_js_style')).map((c) => c.args), [
      { id: 'i', x: 16, y: 64, width: 768, height: 520 },
    ]);
    const measured = await page.evaluate(() => {
      const r = document.getElementById('expanded-webview-container').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    assert.deepEqual(measured, [16, 64, 768, 520]);

    await bridge.release('show_webview_js_style', { result: null });
    await page.waitForFunction(() => !document.querySelector('app-expanded-webview h2 span'));
    assert.equal(await overlayHeading(page), 'Cuenta i');
  });

  for (const press of ['Escape', 'Control+Escape', 'Shift+Alt+Escape']) {
    test(`${press} on the main page closes the overlay and hides the views`, async () => {
      const { page, bridge } = await openScreen();
      await page.click(footer('a'));
      await page.waitForFunction(() => document.querySelector('app-expanded-webview h2') && !document.querySelector('app-expanded-webview h2 span'));
      await page.keyboard.press(press);
      await page.waitForFunction(() => !document.querySelector('app-expanded-webview h2'));
      assert.equal((await sent(bridge, 'hide_all_webviews_js_style')).length, 1);
    });
  }

  test('Escape with the overlay closed sends nothing', async () => {
    const { page, bridge } = await openScreen();
    const before = (await bridge.calls()).length;
    await page.keyboard.press('Escape');
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    assert.equal((await bridge.calls()).length, before);
  });

  test('the back button closes the overlay while it is still loading', async () => {
    const { page, bridge } = await openScreen();
    await bridge.answer('show_webview_js_style', { hold: true });
    await page.click(footer('b'));
    await page.waitForFunction(() => window.__fakeBridge.heldCount() === 1);
    await page.click('button[title="Ir hacia atrás (ESC)"]');
    await page.waitForFunction(() => !document.querySelector('app-expanded-webview h2'));
    assert.equal((await sent(bridge, 'hide_all_webviews_js_style')).length, 1);
    // The late answer leaves no view over the closed overlay.
    await bridge.release('show_webview_js_style', { result: null });
    await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'hide_webview'));
    assert.deepEqual((await sent(bridge, 'hide_webview')).map((c) => c.args), [{ id: 'b' }]);
  });
});

describe('what lies under the open overlay', () => {
  // Where the focus is: 'overlay', 'header', 'cards', 'dialogs', or the element's own name.
  const focused = (page) =>
    page.evaluate(() => {
      const e = document.activeElement;
      const under = e?.closest('app-expanded-webview, app-header, app-profile-grid, app-modal-manager');
      const names = { 'app-expanded-webview': 'overlay', 'app-header': 'header', 'app-profile-grid': 'cards', 'app-modal-manager': 'dialogs' };
      return names[under?.localName] ?? e?.localName ?? null;
    });
  const muteButton = '[data-profile-id="a"] button[title="Click para Silenciar"]';
  // Focus put straight on the button, as if Tab had got there; a button that cannot take it leaves
  // the focus on the page itself.
  const enterOnMute = async (page) => {
    await page.evaluate((selector) => {
      document.activeElement?.blur();
      document.querySelector(selector).focus();
    }, muteButton);
    await page.keyboard.press('Enter');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
  };

  test('takes no focus and no keys while the overlay is open, and works again once it closes', async () => {
    const { page, bridge } = await openScreen();
    await page.click(footer('a'));
    await page.waitForFunction(() => document.querySelector('app-expanded-webview h2') && !document.querySelector('app-expanded-webview h2 span'));

    await page.focus('button[title="Ir hacia atrás (ESC)"]');
    const stops = [];
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press('Tab');
      stops.push(await focused(page));
    }
    assert.deepEqual(stops.filter((s) => ['header', 'cards', 'dialogs'].includes(s)), [], stops.join(', '));
    assert.ok(stops.includes('overlay'), `Tab comes back to the back button: ${stops.join(', ')}`);

    await enterOnMute(page);
    assert.deepEqual(await sent(bridge, 'update_profile'), []);
    assert.notEqual(await focused(page), 'cards');
    assert.equal(await overlayHeading(page), 'Atención al cliente', 'the overlay is still open');

    await page.click('button[title="Ir hacia atrás (ESC)"]');
    await page.waitForFunction(() => !document.querySelector('app-expanded-webview h2'));
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'header');
    await enterOnMute(page);
    assert.deepEqual((await sent(bridge, 'update_profile')).map((c) => [c.args.profile.id, c.args.profile.muted]), [['a', true]]);
  });
});

describe('a card\'s menu', () => {
  const menuOpen = (page, id) => page.evaluate((i) => !!document.querySelector(`[data-profile-id="${i}"] app-profile-menu`), id);
  const openMenu = async (page, id) => {
    await page.click(`[data-profile-id="${id}"] button[title="Abrir menú"]`);
    await page.waitForSelector(`[data-profile-id="${id}"] app-profile-menu a`);
  };
  const settled = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r))));

  test('closes on a click on the page background, stays open for clicks stopped on their way', async () => {
    const { page, bridge } = await openScreen({ viewport: { width: 1024, height: 700 } });
    await openMenu(page, 'b');
    // Another card's header, and another card's menu button, stop their clicks.
    await page.click('[data-profile-id="a"] h3');
    await openMenu(page, 'a');
    await settled(page);
    assert.deepEqual([await menuOpen(page, 'a'), await menuOpen(page, 'b')], [true, true]);

    await page.mouse.click(900, 650);
    await page.waitForFunction(() => !document.querySelector('app-profile-menu'));
    assert.deepEqual(await sent(bridge, 'show_webview_js_style'), []);
  });

  test('a card\'s body closes the menu and opens that card', async () => {
    const { page, bridge } = await openScreen({ viewport: { width: 1024, height: 700 } });
    await openMenu(page, 'b');
    await page.click(footer('a'));
    await page.waitForFunction(() => !document.querySelector('app-profile-menu'));
    await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'show_webview_js_style'));
    assert.equal((await sent(bridge, 'show_webview_js_style'))[0].args.id, 'a');
  });

  test('Escape closes it, Escape with a modifier does not; its entries close it without opening the overlay', async () => {
    const { page, bridge } = await openScreen({ viewport: { width: 1024, height: 700 } });
    await openMenu(page, 'a');
    await page.keyboard.press('Control+Escape');
    await settled(page);
    assert.equal(await menuOpen(page, 'a'), true);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('app-profile-menu'));

    await openMenu(page, 'a');
    await page.click('text=Eliminar Cuenta');
    await page.waitForFunction(() => !document.querySelector('app-profile-menu'));
    assert.equal(new URL(page.url()).hash, '');
    assert.deepEqual(await sent(bridge, 'show_webview_js_style'), []);
  });
});

test('failures with no caller are written to the console by the page\'s global error listener', async () => {
  const { page, bridge, logs } = await h.open({
    answers: { get_profiles: { error: 'failed to read profiles.json: EIO' }, hide_webview: { error: 'Webview not found' } },
  });
  await page.waitForFunction(() => window.__fakeBridge.listeners().length === 3);
  await bridge.emit('webview-loaded', 'a');
  await page.waitForFunction(() => window.__fakeBridge.calls().some((c) => c.command === 'hide_webview'));
  await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
  const errors = logs.filter((l) => l.type === 'error').map((l) => l.text);
  assert.equal(errors[0], 'Error loading profiles: failed to read profiles.json: EIO');
  assert.ok(errors.slice(1).some((t) => t !== errors[0] && t.includes('failed to read profiles.json: EIO')), errors.join('\n'));
  assert.ok(errors.includes('Error ocultando webview a: Webview not found'), errors.join('\n'));
  assert.equal(errors.filter((t) => t.includes('Webview not found')).length, 2, errors.join('\n'));
  assert.equal(await page.locator('app-profile-card').count(), 0);
  assert.ok(await page.isVisible('text=Agregar Cuenta'));
  // The tag store comes with the first card, so without cards no tag list is asked for.
  assert.deepEqual(await sent(bridge, 'get_tags'), []);
});

test('the grid has 1 to 5 columns by the page\'s width, with 2rem margins from 1280 px', async () => {
  const { page } = await openScreen();
  const rows = [[639, 1, 0], [640, 2, 0], [767, 2, 0], [768, 3, 0], [1023, 3, 0], [1024, 4, 0], [1279, 4, 0], [1280, 5, 32]];
  for (const [width, columns, margin] of rows) {
    await page.setViewportSize({ width, height: 600 });
    const grid = await page.evaluate(() => {
      const style = getComputedStyle(document.querySelector('app-profile-grid > div'));
      return { columns: style.gridTemplateColumns.split(' ').length, margin: style.marginLeft };
    });
    assert.deepEqual(grid, { columns, margin: `${margin}px` }, `${width} px`);
  }
});

test('the main screen with three cards looks right (screenshot in e2e/artifacts/main-screen.png)', async () => {
  const { page, bridge, logs } = await openScreen({ viewport: { width: 960, height: 640 } });
  await bridge.emit('title-changed', ['a', '(3) WhatsApp']);
  await bridge.emit('title-changed', ['b', 'WhatsApp']);
  await page.waitForFunction(() => document.querySelector('link[rel=stylesheet]').media === 'all');
  await page.waitForFunction(() => [...document.images].every((i) => i.complete && i.naturalWidth > 0));
  await page.evaluate(() => document.fonts.ready);
  // The cards animate their colour changes; the look is the one they settle on.
  await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a instanceof CSSTransition).map((a) => a.finished)));

  const look = await page.evaluate(() =>
    ['a', 'b', 'c'].map((id) => {
      const card = document.querySelector(`[data-profile-id="${id}"]`);
      const style = getComputedStyle(card);
      return {
        border: style.borderTopColor,
        background: style.backgroundColor,
        badge: card.querySelector('.animate-pulse')?.textContent.trim() ?? null,
        chips: [...card.querySelectorAll('.rounded-full.text-white')].map((c) => c.textContent),
        lines: [...card.querySelectorAll(':scope > p')].map((p) => p.textContent.trim()),
      };
    }),
  );
  const oklch = (l, c, h) => `oklch(${l} ${c} ${h})`;
  assert.deepEqual(look.map(({ border, background }) => [border, background]), [
    [oklch(0.723, 0.219, 149.579), oklch(0.962, 0.044, 156.743)], // green-500 on green-100: unread
    [oklch(0.872, 0.01, 258.338), oklch(0.982, 0.018, 155.826)], // gray-300 on green-50
    [oklch(0.704, 0.191, 22.216), oklch(0.936, 0.032, 17.717)], // red-400 on red-100: logged out
  ]);
  assert.deepEqual(look.map((c) => c.badge), ['3', null, null]);
  assert.deepEqual(look.map((c) => c.chips), [['Trabajo', 'Ventas'], ['Familia'], []]);
  assert.match(look[0].lines[0], /^Última notificación: (Hoy|Ayer), \d\d:\d\d$/);
  assert.deepEqual(look[2].lines, ['Última notificación: No detectada', 'Cargando...', 'Click para expandir WhatsApp']);
  assert.deepEqual(logs.filter((l) => l.type === 'error' || l.type === 'pageerror'), []);

  await mkdir(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, 'main-screen.png'), animations: 'disabled' });
});
