// The root component's guards against the engine's own shortcuts and context menu.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';
import { profile } from './records.mjs';

let h;
let page;
before(async () => {
  h = await startHarness();
  ({ page } = await h.open());
  // Seen last, after the page's own listeners on the way down and up.
  await page.evaluate(() => {
    window.seen = [];
    const record = (e) => {
      if (['Control', 'Shift', 'Alt', 'Meta'].includes(e.key)) return;
      setTimeout(() => window.seen.push({ type: e.type, key: e.key, prevented: e.defaultPrevented }));
    };
    document.addEventListener('keydown', record, true);
    document.addEventListener('contextmenu', record, true);
  });
});
after(() => h?.close());

async function outcome(action) {
  await page.evaluate(() => (window.seen.length = 0));
  await action();
  await page.waitForFunction(() => window.seen.length > 0);
  return page.evaluate(() => window.seen.at(-1));
}

const cases = [
  ['Control+r', 'r', true],
  ['Control+Shift+KeyR', 'R', true],
  ['F5', 'F5', true],
  ['Shift+F5', 'F5', true],
  ['Control+p', 'p', true],
  ['Control+Shift+KeyP', 'P', true],
  ['Control+j', 'j', true],
  ['Control+f', 'f', true],
  ['Control+g', 'g', true],
  ['Alt+F3', 'F3', true],
  ['F3', 'F3', true],
  ['Control+Alt+Meta+f', 'f', true],
  ['Control+R', 'R', false],
  ['Control+Shift+KeyJ', 'J', false],
  ['Control+s', 's', false],
  ['Shift+KeyR', 'R', false],
  ['r', 'r', false],
  ['Escape', 'Escape', false],
];

for (const [press, key, swallowed] of cases) {
  test(`${press} is ${swallowed ? 'swallowed' : 'let through'}`, async () => {
    const seen = await outcome(() => page.keyboard.press(press));
    assert.deepEqual(seen, { type: 'keydown', key, prevented: swallowed });
  });
}

test('a right-click opens no context menu, on the page or on its edge', async () => {
  for (const [x, y] of [[400, 300], [2, 2], [798, 598]]) {
    const seen = await outcome(() => page.mouse.click(x, y, { button: 'right' }));
    assert.deepEqual(seen, { type: 'contextmenu', key: undefined, prevented: true }, `at ${x},${y}`);
  }
});

test('a right-click on a page taller than the screen opens no context menu, in the side strips below the first screen too', async () => {
  const profiles = Array.from({ length: 18 }, (_, i) => profile(`p${i}`, `Cuenta p${i}`));
  const { page: tall } = await h.open({ answers: { get_profiles: { result: profiles } } });
  await tall.waitForSelector('[data-profile-id="p17"]');
  await tall.evaluate(() => {
    window.seen = [];
    document.addEventListener('contextmenu', (e) => {
      const target = e.target.closest('[data-profile-id]')?.dataset.profileId ?? e.target.localName;
      setTimeout(() => window.seen.push({ target, prevented: e.defaultPrevented }));
    }, true);
  });
  const { width, height } = await tall.evaluate(() => ({
    width: document.documentElement.clientWidth,
    height: document.documentElement.scrollHeight,
  }));
  assert.ok(height > 2 * 600, `the page is ${height} px tall`);
  await tall.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));

  const rightClick = async (x, y) => {
    await tall.evaluate(() => (window.seen.length = 0));
    await tall.mouse.click(x, y, { button: 'right' });
    await tall.waitForFunction(() => window.seen.length > 0);
    return tall.evaluate(() => window.seen[0]);
  };
  const last = await tall.evaluate(() => {
    const r = document.querySelector('[data-profile-id="p17"]').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  // Below the first screen the side strips lie outside every element's box but that of <html>.
  for (const [x, y, target] of [[3, 300, 'html'], [width - 3, 300, 'html'], [3, 597, 'html'], [last.x, last.y, 'p17']]) {
    assert.deepEqual(await rightClick(x, y), { target, prevented: true }, `at ${x},${y}`);
  }
  // And on the overlay, once a card has opened it.
  await tall.mouse.click(last.x, last.y);
  await tall.waitForSelector('#expanded-webview-container');
  assert.deepEqual(await rightClick(400, 300), { target: 'div', prevented: true }, 'on the overlay');
});
