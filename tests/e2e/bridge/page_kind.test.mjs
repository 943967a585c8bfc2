// Whether a caller is the local page is judged by the page that is committed in the view: a
// remote page in window `main` that starts a navigation to the embedded files stays remote, and
// is refused, until the new page has replaced it.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';
import { siteUrl, startSite } from '../driver/site.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('the kind of the calling page', () => {
  let display, site, home, app;

  before(async () => {
    display = await startDisplay();
    site = await startSite();
    home = await dataHome();
    app = await App.launch({ display, home });
  });

  after(async () => {
    await app?.kill();
    await home?.remove();
    await site?.stop();
    await display?.stop();
  });

  it('refuses a remote page in window main until its navigation to the embedded files commits', async () => {
    const front = await app.page('corvane://');
    await front.waitFor('document.readyState === "complete" && window.__CORVANE__');
    await front.evaluate(`location.href = ${JSON.stringify(siteUrl)}`);
    front.close();

    const remote = await app.page(siteUrl);
    await remote.waitFor('document.readyState === "complete" && window.__CORVANE__');
    assert.deepEqual(
      await remote.evaluateAsync(
        `window.__CORVANE__.invoke('get_profiles').then((v) => ['ok', v], (e) => ['error', e])`,
      ),
      ['error', 'Command get_profiles not allowed by ACL'],
    );

    // Every call that the remote page manages to send while the navigation runs would add a
    // profile if it passed as local. Its answers die with the page; the list tells.
    await remote.evaluate(`(() => {
      const add = () => window.__CORVANE__.invoke('add_profile', { name: 'from the remote page' }).catch(() => {});
      location.href = 'corvane://localhost/';
      // Batches on every turn of the page's loop, until it is replaced: the ones sent once the
      // navigation has started keep the main thread busy, which holds the new page back.
      const end = performance.now() + 500;
      (function again() {
        for (let i = 0; i < 50; ++i) add();
        if (performance.now() < end) setTimeout(again, 1);
      })();
    })()`);
    remote.close();

    const local = await app.page('corvane://');
    await local.waitFor('document.readyState === "complete" && window.__CORVANE__');
    await sleep(500);
    assert.deepEqual(
      await local.evaluateAsync(
        `window.__CORVANE__.invoke('get_profiles').then((v) => ['ok', v], (e) => ['error', e])`,
      ),
      ['ok', []],
    );
    const stored = await readFile(join(home.path, 'com.corvane', 'profiles.json'), 'utf8').catch(() => '[]');
    assert.deepEqual(JSON.parse(stored), []);
    assert.ok(app.running, app.stderr);
  });
});
