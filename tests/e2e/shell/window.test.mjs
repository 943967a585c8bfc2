// The main window as the user meets it: title, size, icon, focus, the page in it, no zoom.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

const run = promisify(execFile);

describe('the main window', () => {
  let display, home, app, page, window;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    app = await App.launch({ display, home });
    window = await app.window();
    page = await app.page();
    await page.waitFor('document.readyState === "complete"');
  });

  after(async () => {
    try {
      page?.close();
      await app?.kill();
      await home?.remove();
    } finally {
      await display?.stop();
    }
  });

  it('is titled Corvane with an inner size of 800 x 600, focused', async () => {
    assert.equal(await app.x11.windowName(window), 'Corvane');
    const geometry = await app.x11.geometry(window);
    assert.deepEqual([geometry.width, geometry.height], [800, 600]);
    assert.deepEqual(await page.evaluate('[innerWidth, innerHeight, devicePixelRatio]'), [800, 600, 1]);
    assert.equal(await app.x11.focusedWindow(), window);
    assert.equal(await page.evaluate('document.hasFocus()'), true);
  });

  it('shows the 32 x 32 image of icon.ico as its icon', async () => {
    const icons = await app.x11.icons(window);
    const icon = icons.find((i) => i.width === 32 && i.height === 32);
    assert.ok(icon, `no 32x32 icon among ${icons.map((i) => `${i.width}x${i.height}`)}`);
    // The same opaque pixels as the icon file, read by ImageMagick.
    const { stdout } = await run(
      'convert',
      [`${process.env.CORVANE_ICONS}/icon.ico[2]`, '-depth', '8', 'rgba:-'],
      { encoding: 'buffer' },
    );
    let compared = 0;
    for (let i = 0; i < 32 * 32; i++) {
      const [r, g, b, a] = stdout.subarray(i * 4, i * 4 + 4);
      if (a !== 255) continue;
      const argb = icon.argb[i] >>> 0;
      assert.deepEqual([argb >>> 24, (argb >>> 16) & 255, (argb >>> 8) & 255, argb & 255], [a, r, g, b]);
      compared++;
    }
    assert.ok(compared > 500);
  });

  it('shows the page, painted in its background colour', async () => {
    const { x, y } = await app.x11.geometry(window);
    // A corner of the page, which nothing of the front-end covers; the engine paints a little
    // after the document is complete.
    let colour;
    const deadline = Date.now() + 10000;
    do {
      colour = (await app.x11.screenshot()).pixel(x + 2, y + 597);
    } while (colour.join() !== '17,23,20' && Date.now() < deadline);
    assert.deepEqual(colour, [0x11, 0x17, 0x14]);
  });

  it('does not zoom by Ctrl with the wheel or with + and -', async () => {
    const { x, y } = await app.x11.geometry(window);
    const scale = 'JSON.stringify([innerWidth, innerHeight, devicePixelRatio, visualViewport.scale])';
    const before = await page.evaluate(scale);
    // Recorded, so that the test knows the input reached the page.
    await page.evaluate(`window.__seen = [];
      addEventListener('wheel', (e) => e.ctrlKey && __seen.push('wheel'), { passive: true });
      addEventListener('keydown', (e) => e.ctrlKey && __seen.push(e.key));`);
    // The engine learns of a new wheel listener a moment later: wheel until the page sees it.
    for (let i = 0; i < 50 && !(await page.evaluate('__seen.includes("wheel")')); i++) {
      await app.x11.wheel(x + 400, y + 300, 4, { held: ['ctrl'] });
      await app.x11.wheel(x + 400, y + 300, 5, { held: ['ctrl'] });
    }
    await app.x11.key('ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+minus');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(scale), before);
    const seen = await page.evaluate('__seen');
    for (const input of ['wheel', '+', '=', '-']) assert.ok(seen.includes(input), `${input} in ${seen}`);
  });

  it('can be resized, and the page follows', async () => {
    await app.x11.resize(window, 1000, 700);
    await page.waitFor('innerWidth === 1000 && innerHeight === 700');
  });
});
