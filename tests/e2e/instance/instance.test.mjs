// One running copy per data folder: a second start beside a running copy ends at once and
// touches nothing, whatever the order; a copy that was killed or closed blocks no later start.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, descendants, signal, startDisplay } from '../driver/index.mjs';
import { assertRefused, assertSecondStartRefused, started as startedOn, withHome } from './copies.mjs';

const alive = (pid) => signal(pid, 0);

describe('one running copy per data folder', () => {
  let display;

  before(async () => {
    display = await startDisplay();
  });

  after(async () => {
    await display?.stop();
  });

  const started = (home) => startedOn(display, home);

  it('ends a second start with one line and status 0; the running copy keeps its files and saves on', async () => {
    await withHome(async (home, folder) => {
      const first = await started(home);
      try {
        // The sequence that lost accounts when both copies ran: an account added, a second
        // start, an account added and one muted in the running copy.
        const [primera] = await first.invoke('add_profile', { name: 'Primera' });
        await first.invoke('add_tag', { name: 'trabajo', color: '#112233' });
        await assertSecondStartRefused(display, home, folder);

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
      let second;
      let stopped = [];
      try {
        const [primera] = await first.invoke('add_profile', { name: 'Primera' });
        // Stopped, so that they outlive the killed copy for as long as the test needs; one that
        // has ended meanwhile is not among them.
        stopped = (await descendants(first.app.child.pid)).filter((pid) => signal(pid, 'SIGSTOP'));
        assert.ok(stopped.length > 0);
        first.app.child.kill('SIGKILL');
        await first.app.exited;
        second = await started(home);
        assert.deepEqual(await second.invoke('get_profiles'), [primera]);
        assert.ok(stopped.some(alive));
      } finally {
        await first.stop();
        for (const pid of stopped) signal(pid, 'SIGKILL');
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
