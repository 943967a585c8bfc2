// The start page, its stylesheet and the notification sound come from the files compiled into
// the program, and the page is dark before its stylesheet applies.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

describe('the front-end in the real program', () => {
  let display, home, app, page;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    app = await App.launch({ display, home });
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

  it('takes its stylesheet and scripts from the embedded files', async () => {
    await page.waitFor('[...document.styleSheets].some((s) => /styles-.*\\.css$/.test(s.href))');
    const [sheets, scripts] = await page.evaluate(`[
      [...document.styleSheets].filter((s) => s.href).map((s) => [s.href, s.cssRules.length]),
      [...document.scripts].map((s) => s.src),
    ]`);
    assert.ok(sheets.length > 0);
    for (const [href, rules] of sheets) {
      assert.match(href, /^corvane:\/\/localhost\/styles-\w+\.css$/);
      assert.ok(rules > 0, href);
    }
    assert.deepEqual(
      scripts.map((src) => new URL(src).pathname.replace(/-\w+\.js$/, '')),
      ['/polyfills', '/main'],
    );
    assert.ok(scripts.every((src) => src.startsWith('corvane://localhost/')));
  });

  it('paints the background #111714 without its stylesheet', async () => {
    // The critical styles inline in the start page carry the background on their own.
    await page.evaluate(
      '[...document.querySelectorAll("link[rel=stylesheet]")].forEach((l) => (l.disabled = true))',
    );
    assert.equal(
      await page.evaluate('getComputedStyle(document.body).backgroundColor'),
      'rgb(17, 23, 20)',
    );
  });

  it('loads the notification sound from the embedded files and plays it', async () => {
    // The same road the page's sound service takes: the embedded file through an object URL.
    const played = await page.evaluateAsync(`(async () => {
      const blob = await (await fetch('../../assets/sounds/new-notification.mp3')).blob();
      const audio = new Audio(URL.createObjectURL(blob));
      audio.volume = 0;
      try { await audio.play(); } catch (e) { return [blob.type, String(e)]; }
      return [blob.type, 'played'];
    })()`);
    assert.deepEqual(played, ['audio/mpeg', 'played']);
  });
});
