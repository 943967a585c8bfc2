// Under a Wayland compositor: the program starts and shows its page, and a second start from a
// launcher that hands it an activation token reaches the running copy, which goes on serving.
// Weston's headless backend has no activation protocol, so only that the hand-over works and
// harms nothing is seen here, not the window's activation.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startWayland } from '../driver/index.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('under a Wayland compositor', () => {
  let wayland, home, app, page;

  before(async () => {
    wayland = await startWayland();
    home = await dataHome();
    app = await App.launch({ display: wayland, home });
    page = await app.page();
    await page.waitFor('document.readyState === "complete" && window.__CORVANE__');
  });

  after(async () => {
    try {
      page?.close();
      await app?.kill();
      await home?.remove();
    } finally {
      await wayland?.stop();
    }
  });

  it('shows its page, and hands a second start with its token to the running copy', async () => {
    const [primera] = await page.evaluateAsync("window.__CORVANE__.invoke('add_profile', { name: 'Primera' })");
    const before = app.stderr.length;
    const second = await App.launch({ display: wayland, home, env: { XDG_ACTIVATION_TOKEN: 'launcher-token-1' } });
    const ended = await second.exited;
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
    assert.equal(ended.stderr, `Corvane is already running for ${join(home.path, 'com.corvane')}\n`);

    // The copy has had its turn at the request, and answers as before.
    await sleep(500);
    assert.ok(app.running, app.stderr);
    assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), [primera]);
    assert.equal(app.stderr.slice(before), '');
  });
});
