// Start-up: the first start, unreadable and unparsable profiles.json, a setup hook that throws,
// and what goes to standard error.
import assert from 'node:assert/strict';
import { access, mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

const lines = (text) => text.split('\n');

describe('start-up', () => {
  let display;

  before(async () => {
    display = await startDisplay();
  });

  after(async () => {
    await display?.stop();
  });

  async function withHome(profiles, body) {
    const home = await dataHome();
    try {
      const folder = join(home.path, 'com.corvane');
      if (profiles !== undefined) {
        await mkdir(folder, { recursive: true });
        await writeFile(join(folder, 'profiles.json'), profiles);
      }
      await body(home, folder);
    } finally {
      await home.remove();
    }
  }

  it('on a first start makes the data folder, shows the page and reports the update check', async () => {
    await withHome(undefined, async (home, folder) => {
      const app = await App.launch({ display, home });
      try {
        const page = await app.page();
        await page.waitFor('document.readyState === "complete"');
        page.close();
        await access(folder);
        await assert.rejects(access(join(folder, 'profiles.json')));
        const line = 'update check failed: the updater is not configured';
        const deadline = Date.now() + 5000;
        while (!lines(app.stderr).includes(line) && Date.now() < deadline) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        assert.ok(lines(app.stderr).includes(line), app.stderr);
      } finally {
        await app.kill();
      }
    });
  });

  it('ends by SIGTERM like a closed window, leaving nothing in its temporary folder', async () => {
    await withHome(undefined, async (home) => {
      const app = await App.launch({ display, home });
      await app.window();
      assert.ok((await readdir(home.tmp)).length > 0); // the window icon's folder
      const ended = await app.kill();
      assert.deepEqual([ended.code, ended.signal], [null, 'SIGTERM']);
      assert.deepEqual(await readdir(home.tmp), []);
    });
  });

  it('starts on a profiles.json that does not parse, and leaves it alone', async () => {
    await withHome('{"not": "a list"', async (home, folder) => {
      const app = await App.launch({ display, home });
      try {
        const page = await app.page();
        await page.waitFor('document.readyState === "complete"');
        page.close();
        assert.equal(await readFile(join(folder, 'profiles.json'), 'utf8'), '{"not": "a list"');
      } finally {
        await app.kill();
      }
    });
  });

  it('ends with status 101 and one line when profiles.json is not UTF-8', async () => {
    await withHome(Buffer.from([0x5b, 0xff, 0xfe, 0x5d]), async (home) => {
      const app = await App.launch({ display, home });
      const timer = setTimeout(() => app.kill(), 20000);
      const ended = await app.exited;
      clearTimeout(timer);
      assert.deepEqual([ended.code, ended.signal], [101, null], ended.stderr);
      const line =
        'Failed to setup app: error encountered during setup hook: ' +
        'failed to read profiles.json: contents are not valid UTF-8';
      assert.equal(lines(ended.stderr).filter((l) => l === line).length, 1, ended.stderr);
      assert.equal(ended.stdout, '');
    });
  });

  it('ends with status 101 and one line when the setup hook throws', async () => {
    await withHome(undefined, async (home) => {
      const app = await App.launch({ display, home, bin: process.env.CORVANE_THROWING_SETUP });
      const timer = setTimeout(() => app.kill(), 20000);
      const ended = await app.exited;
      clearTimeout(timer);
      assert.deepEqual([ended.code, ended.signal], [101, null], ended.stderr);
      const line = 'Failed to setup app: error encountered during setup hook: the hook threw';
      assert.equal(lines(ended.stderr).filter((l) => l === line).length, 1, ended.stderr);
    });
  });
});
