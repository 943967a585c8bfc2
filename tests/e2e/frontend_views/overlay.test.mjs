// The main screen with the account views of the real program: a card clicked for real opens its
// view exactly over the overlay's container and loads of its page leave it there; Escape closes
// it only from the main page; Tab never reaches what lies under it; titles reach the cards'
// badges and sound once per unread spell of an account that is not muted.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Session, profile, sleep } from './session.mjs';

const siteColour = [0x20, 0x50, 0xa0];
const A = '0a0a0a0a-0000-4000-8000-00000000000a';
const B = '0b0b0b0b-0000-4000-8000-00000000000b';

// Runs in the front-end's page: every console line and every outcome of an audio element's play.
const recorder = `(() => {
  window.probe = { console: [], plays: [] };
  for (const level of ['log', 'warn', 'error']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      window.probe.console.push([level, args.map(String).join(' ')]);
      original(...args);
    };
  }
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    const entry = ['pending'];
    window.probe.plays.push(entry);
    const result = play.call(this);
    result.then(() => (entry[0] = 'resolved'), (e) => (entry[0] = 'rejected: ' + e.name));
    return result;
  };
})()`;

describe('the main screen over the messaging views', () => {
  let session, main, x11, window;

  before(async () => {
    session = await Session.start();
    await session.writeProfiles([
      profile(A, 'Ventas', session.profileFolder('profile_0')),
      profile(B, 'Soporte', session.profileFolder('profile_1'), { muted: true }),
    ]);
    await session.launch();
    main = session.main;
    x11 = session.app.x11;
    window = await session.app.window();
    await main.evaluate(recorder);
    await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === 2`);
  }, { timeout: 60000 });

  after(async () => {
    await session?.stop();
  }, { timeout: 60000 });

  // Page CSS pixels are the window's logical pixels from its content area's top-left corner.
  async function toScreen(x, y) {
    const origin = await x11.geometry(window);
    return [origin.x + x, origin.y + y];
  }

  async function clickPage(x, y) {
    await x11.click(...(await toScreen(x, y)));
  }

  // Clicks a card where it has no button: the line at its foot.
  async function clickCard(id) {
    const r = await main.evaluate(`(() => {
      const r = document.querySelector('[data-profile-id="${id}"]').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.bottom - 10 };
    })()`);
    await clickPage(r.x, r.y);
  }

  const container = () =>
    main.evaluate(`(() => {
      const e = document.getElementById('expanded-webview-container');
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    })()`);

  async function screenUntil(test, what) {
    for (const deadline = Date.now() + 10000; ; ) {
      const origin = await x11.geometry(window);
      const shot = await x11.screenshot();
      const at = (x, y) => shot.pixel(origin.x + x, origin.y + y);
      if (test(at)) return;
      if (Date.now() > deadline) {
        await x11.screenshot('artifacts-frontend-views-failed.png');
        throw new Error(`the screen never showed ${what}`);
      }
      await sleep(100);
    }
  }
  const site = (pixel) => pixel.every((v, i) => v === siteColour[i]);
  const over = (rect) => (at) =>
    [
      [rect.x, rect.y],
      [rect.x + rect.width - 1, rect.y],
      [rect.x, rect.y + rect.height - 1],
      [rect.x + rect.width - 1, rect.y + rect.height - 1],
      [rect.x + rect.width / 2, rect.y + rect.height / 2],
    ].every(([x, y]) => site(at(x, y))) &&
    [
      [rect.x - 1, rect.y + 10],
      [rect.x + rect.width, rect.y + 10],
      [rect.x + 10, rect.y - 1],
      [rect.x + 10, rect.y + rect.height],
    ].every(([x, y]) => !site(at(x, y)));
  const nowhere = (rect) => (at) =>
    [
      [rect.x + 10, rect.y + 10],
      [rect.x + rect.width / 2, rect.y + rect.height / 2],
      [rect.x + rect.width - 10, rect.y + rect.height - 10],
    ].every(([x, y]) => !site(at(x, y)));

  const overlayOpen = `document.getElementById('expanded-webview-container') !== null`;
  let rect, pageA;

  it("opens the clicked card's view exactly over the container, and its page loads leave it there", { timeout: 60000 }, async () => {
    await clickCard(A);
    await main.waitFor(overlayOpen);
    assert.equal(await main.evaluate(`document.querySelector('h2').textContent.trim().startsWith('Ventas')`), true);
    pageA = await session.sitePage();
    await main.waitFor(`!document.body.textContent.includes('(Cargando...)')`);
    rect = await container();
    const viewport = await main.evaluate('({ width: innerWidth, height: innerHeight })');
    assert.deepEqual(rect, { x: 16, y: 64, width: viewport.width - 32, height: viewport.height - 80 });
    await screenUntil(over(rect), 'the view over the container');

    // Both loads of the new page are told while the overlay is open for it: nothing hides it.
    for (const deadline = Date.now() + 10000; (await session.loads(A)) < 2 && Date.now() < deadline; ) await sleep(50);
    assert.equal(await session.loads(A), 2);
    await sleep(500);
    await screenUntil(over(rect), 'the view still over the container after its page loaded');
    assert.equal(await main.evaluate(overlayOpen), true);
  });

  it('leaves Escape typed into the view to the view, and closes on Escape typed on the main page', { timeout: 60000 }, async () => {
    await pageA.evaluate(`window.keys = []; addEventListener('keydown', (e) => keys.push(e.key))`);
    await clickPage(rect.x + rect.width / 2, rect.y + rect.height / 2);
    await x11.key('Escape');
    await pageA.waitFor(`keys.includes('Escape')`);
    assert.equal(await main.evaluate(overlayOpen), true);
    await screenUntil(over(rect), 'the view still open');

    // The top bar right of the heading: a click there focuses the main page and does nothing else.
    await clickPage(rect.x + rect.width - 40, 32);
    await sleep(300);
    assert.equal(await main.evaluate(overlayOpen), true);
    await x11.key('Escape');
    await main.waitFor(`!(${overlayOpen})`);
    await screenUntil(nowhere(rect), 'no view after Escape');
    const lines = (await main.evaluate('probe.console')).map(([, text]) => text);
    assert.ok(lines.some((t) => t.startsWith('[StateManager] collapseWebview: Estado actualizado a')), lines.join('\n'));
  });

  it('keeps Tab typed from the back button off the header and the cards under the overlay', { timeout: 60000 }, async () => {
    await clickCard(A);
    await main.waitFor(`${overlayOpen} && !document.body.textContent.includes('(Cargando...)')`);
    await screenUntil(over(rect), 'the view over the container again');
    await clickPage(rect.x + rect.width - 40, 32);
    await main.evaluate(`document.querySelector('button[title="Ir hacia atrás (ESC)"]').focus()`);
    assert.equal(await main.evaluate(`document.hasFocus() && document.activeElement.title`), 'Ir hacia atrás (ESC)');
    // Where each Tab left the keyboard: a part of the main page, or outside that page.
    const where = `(() => {
      if (!document.hasFocus()) return 'outside';
      const e = document.activeElement;
      return e?.closest('app-expanded-webview, app-header, app-profile-grid, app-modal-manager')?.localName ?? e?.localName ?? null;
    })()`;
    const stops = [];
    for (let i = 0; i < 6; i++) {
      await x11.key('Tab');
      await sleep(150);
      stops.push(await main.evaluate(where));
    }
    assert.deepEqual(stops.filter((s) => ['app-header', 'app-profile-grid', 'app-modal-manager'].includes(s)), [], stops.join(', '));

    await clickPage(rect.x + rect.width - 40, 32);
    await x11.key('Escape');
    await main.waitFor(`!(${overlayOpen})`);
    await screenUntil(nowhere(rect), 'no view after Escape');
  });

  it("shows the unread count from the page's title on its card and sounds once per unread spell", { timeout: 60000 }, async () => {
    const badge = (id) =>
      `document.querySelector('[data-profile-id="${id}"] .animate-pulse')?.textContent.trim()`;
    assert.equal(await main.evaluate(`${badge(A)} ?? null`), null);
    await pageA.evaluate('site.title("(3) Chats")');
    await main.waitFor(`${badge(A)} === '3'`);
    await main.waitFor(`probe.plays.length === 1 && probe.plays[0][0] !== 'pending'`);
    assert.deepEqual(await main.evaluate('probe.plays'), [['resolved']]);

    // Still unread: the count follows, the sound does not play again.
    await pageA.evaluate('site.title("(4) Chats")');
    await main.waitFor(`${badge(A)} === '4'`);
    await sleep(500);
    assert.deepEqual(await main.evaluate('probe.plays'), [['resolved']]);

    const warnings = (await main.evaluate('probe.console')).filter(([level]) => level === 'warn');
    assert.ok(!warnings.some(([, t]) => t.includes('No se pudo reproducir el sonido todavía')), JSON.stringify(warnings));
  });

  it("shows a muted account's count without a sound", { timeout: 60000 }, async () => {
    await clickCard(B);
    await main.waitFor(`${overlayOpen} && !document.body.textContent.includes('(Cargando...)')`);
    const pageB = await session.sitePage();
    await screenUntil(over(rect), "the second account's view over the container");
    await clickPage(rect.x + rect.width - 40, 32);
    await x11.key('Escape');
    await main.waitFor(`!(${overlayOpen})`);
    await screenUntil(nowhere(rect), 'no view after the second Escape');

    await pageB.evaluate('site.title("(2) Chats")');
    await main.waitFor(
      `document.querySelector('[data-profile-id="${B}"] .animate-pulse')?.textContent.trim() === '2'`,
    );
    await sleep(500);
    assert.deepEqual(await main.evaluate('probe.plays'), [['resolved']]);
  });
});
