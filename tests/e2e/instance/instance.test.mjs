// One running copy per data folder: a second start beside a running copy ends at once and
// touches nothing, whatever the order; a copy that was killed or closed blocks no later start.
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, descendants, startDisplay } from '../driver/index.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

describe('one running copy per data folder', () => {
  let display;

  before(async () => {
    display = await startDisplay();
  });

  after(async () => {
    await display?.stop();
  });

  async function withHome(body) {
    const home = await dataHome();
    try {
      await body(home, join(home.path, 'com.corvane'));
    } finally {
      await home.remove();
    }
  }

  // A copy with its front-end's page ready for commands.
  async function started(home) {
    const app = await App.launch({ display, home });
    const page = await app.page();
    await page.waitFor('document.readyState === "complete" && window.__CORVANE__');
    const invoke = async (command, args = {}) => {
      const [status, value] = await page.evaluateAsync(
        `window.__CORVANE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
          `.then((v) => ['ok', v], (e) => ['error', e])`,
      );
      assert.equal(status, 'ok', `${command}: ${value}`);
      return value;
    };
    return {
      app,
      invoke,
      async stop() {
        page.close();
        return app.kill();
      },
    };
  }

  // How a start that finds the folder taken ends: one line, status 0, no window shown while it
  // lived.
  async function assertRefused(app, folder) {
    const windows = [];
    const timer = setTimeout(() => app.kill(), 20000);
    while (app.running) {
      windows.push(...(await app.x11.windowsOf(app.child.pid)));
      await sleep(20);
    }
    const ended = await app.exited;
    clearTimeout(timer);
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
    assert.equal(ended.stderr, `Corvane is already running for ${folder}\n`);
    assert.equal(ended.stdout, '');
    assert.deepEqual(windows, []);
  }

  it('ends a second start with one line and status 0; the running copy keeps its files and saves on', async () => {
    await withHome(async (home, folder) => {
      const first = await started(home);
      try {
        // The sequence that lost accounts when both copies ran: an account added, a second
        // start, an account added and one muted in the running copy.
        const [primera] = await first.invoke('add_profile', { name: 'Primera' });
        await first.invoke('add_tag', { name: 'trabajo', color: '#112233' });
        const files = async () => [
          await readFile(join(folder, 'profiles.json')),
          await readFile(join(folder, 'global-tags.json')),
          (await readdir(folder)).sort(),
        ];
        const before = await files();

        // Its own temporary, cache and configuration folders, to show that it writes nothing.
        const own = { TMPDIR: join(home.path, 'second-tmp'), XDG_CACHE_HOME: join(home.path, 'second-cache'),
          XDG_CONFIG_HOME: join(home.path, 'second-config') };
        for (const path of Object.values(own)) await mkdir(path);
        await assertRefused(await App.launch({ display, home, env: own }), folder);
        assert.deepEqual(await files(), before);
        for (const path of Object.values(own)) assert.deepEqual(await readdir(path), [], path);

        const [, segunda] = await first.invoke('add_profile', { name: 'Segunda' });
        await first.invoke('update_profile', { profile: { ...primera, muted: true } });
        const stored = JSON.parse(await readFile(join(folder, 'profiles.json'), 'utf8'));
        assert.deepEqual(stored, [{ ...primera, muted: true }, segunda]);
        assert.deepEqual(stored.map((p) => p.user_data_dir), [join(folder, 'profile_0'), join(folder, 'profile_1')]);
      } finally {
        await first.stop();
      }
    });
  });

  it('runs exactly one of two starts made at the same moment', async () => {
    for (let round = 0; round < 3; round++) {
      await withHome(async (home, folder) => {
        const apps = await Promise.all([App.launch({ display, home }), App.launch({ display, home })]);
        try {
          const timer = setTimeout(() => apps.forEach((app) => app.kill()), 20000);
          const endedFirst = await Promise.race(apps.map((app, i) => app.exited.then(() => i)));
          clearTimeout(timer);
          await assertRefused(apps[endedFirst], folder);
          const running = apps[1 - endedFirst];
          const page = await running.page();
          assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
          page.close();
          assert.ok(running.running);
          assert.ok(!running.stderr.includes('already running'), running.stderr);
        } finally {
          await Promise.all(apps.map((app) => app.kill()));
        }
      });
    }
  });

  it('starts right after the running copy was killed, while its engine processes live on', async () => {
    await withHome(async (home) => {
      const first = await started(home);
      const [primera] = await first.invoke('add_profile', { name: 'Primera' });
      // Stopped, so that they outlive the killed copy for as long as the test needs.
      const helpers = await descendants(first.app.child.pid);
      assert.ok(helpers.length > 0);
      for (const pid of helpers) process.kill(pid, 'SIGSTOP');
      let second;
      try {
        first.app.child.kill('SIGKILL');
        await first.app.exited;
        second = await started(home);
        assert.deepEqual(await second.invoke('get_profiles'), [primera]);
        assert.ok(helpers.some(alive));
      } finally {
        await first.stop();
        for (const pid of helpers.filter(alive)) process.kill(pid, 'SIGKILL');
        await second?.stop();
      }
    });
  });

  it('starts after the running copy was closed', async () => {
    await withHome(async (home) => {
      const first = await started(home);
      const [primera] = await first.invoke('add_profile', { name: 'Primera' });
      const ended = await first.app.close();
      assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
      const second = await started(home);
      try {
        assert.deepEqual(await second.invoke('get_profiles'), [primera]);
      } finally {
        await second.stop();
      }
    });
  });
});
