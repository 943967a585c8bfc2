// The root component's guards against the engine's own shortcuts and context menu.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';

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
