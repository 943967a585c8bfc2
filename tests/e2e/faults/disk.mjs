// The real program with its data folder on a faulty file system, mounted in the test's own
// mount namespace: every save fails with the storage message, the file keeps its last good
// contents, the program keeps running and serving, and the first save after the fault is
// mended writes the whole current list. One fault per test file: the site binds its files over
// the namespace's own /etc once.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, open, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';

import { Session, profile, sleep } from '../views/session.mjs';

const run = promisify(execFile);
const A = '0a0a0a0a-0000-4000-8000-00000000000a';
const B = '0b0b0b0b-0000-4000-8000-00000000000b';
const TAG = '0c0c0c0c-0000-4000-8000-00000000000c';

// Writes until the file system refuses; what it refused with must be a full disk.
async function fill(file) {
  const handle = await open(file, 'w');
  const chunk = Buffer.alloc(64 * 1024, 1);
  try {
    for (;;) await handle.write(chunk);
  } catch (error) {
    assert.equal(error.code, 'ENOSPC');
  } finally {
    await handle.close().catch(() => {});
  }
}

export const fullDisk = {
  name: 'a full data folder',
  reason: 'No space left on device',
  // The new file can be made (an inode is free), its text cannot be written.
  step: { profiles: 'failed to write to profiles.json', tags: 'failed to write to global-tags.json' },
  async mount(folder) {
    await run('mount', ['-t', 'tmpfs', '-o', 'size=1m,mode=0755', 'tmpfs', folder]);
  },
  async inflict(folder) {
    await fill(join(folder, 'filler'));
  },
  async mend(folder) {
    await rm(join(folder, 'filler'));
  },
};

export const readOnly = {
  name: 'a read-only data folder',
  reason: 'Read-only file system',
  step: { profiles: 'failed to create profiles.json', tags: 'failed to create global-tags.json' },
  async mount() {},
  // A new bind mount over the folder, made read-only: the engine's files that the main page
  // keeps open for writing stay on the mount below, where a remount would be refused as busy.
  async inflict(folder) {
    await run('mount', ['--bind', folder, folder]);
    await run('mount', ['-o', 'remount,bind,ro', folder]);
  },
  async mend(folder) {
    await run('mount', ['-o', 'remount,bind,rw', folder]);
  },
};

export function describeFault(fault) {
  describe(fault.name, () => {
    let session, profilesFile, tagsFile, view;
    const profilesFailure = `${fault.step.profiles}: ${fault.reason}`;
    const tagsFailure = `${fault.step.tags}: ${fault.reason}`;
    const stderrLines = () => session.app.stderr.split('\n');

    before(async () => {
      session = await Session.start();
      await fault.mount(session.folder);
      profilesFile = join(session.folder, 'profiles.json');
      tagsFile = join(session.folder, 'global-tags.json');
      // The views' browser data lives off the faulty folder: only the program's saves meet it.
      const views = join(session.home.path, 'views');
      await mkdir(views);
      await session.writeProfiles([profile(A, 'A', join(views, 'a')), profile(B, 'B', join(views, 'b'))]);
      await writeFile(tagsFile, JSON.stringify([{ id: TAG, name: 'work', color: '#112233' }], null, 2));
      await session.launch();
      view = await session.open(A);
    });

    after(async () => {
      await session?.quit();
      // Every mount the test made over the folder, before the folder itself goes.
      if (session) {
        while (await run('umount', ['-l', session.folder]).then(() => true, () => false));
      }
      await session?.stop();
    });

    it('fails every save with the storage message and keeps the last good files', async () => {
      // A good save first, so that the file holds the program's own writing.
      const [okStatus, good] = await session.command('add_tag', { name: 'casa', color: '#445566' });
      assert.equal(okStatus, 'ok');
      const goodProfiles = await readFile(profilesFile, 'utf8');
      const goodTags = await readFile(tagsFile, 'utf8');
      assert.equal(goodTags, JSON.stringify(good, null, 2));

      await fault.inflict(session.folder);
      const before = (await session.command('get_profiles'))[1];
      const attempts = [
        ['add_profile', { name: 'Nueva' }, profilesFailure],
        ['update_profile', { profile: { ...before[1], name: 'B cambiada', muted: true } }, profilesFailure],
        ['remove_profile', { id: 'nobody' }, profilesFailure],
        ['add_tag', { name: 'otra', color: '#000000' }, tagsFailure],
        ['update_tag', { id: TAG, name: 'trabajo', color: '#000000' }, tagsFailure],
        ['remove_tag', { id: good[1].id }, tagsFailure],
      ];
      for (const [command, args, failure] of attempts) {
        assert.deepEqual(await session.command(command, args), ['error', failure], command);
        assert.equal(await readFile(profilesFile, 'utf8'), goodProfiles, command);
        assert.equal(await readFile(tagsFile, 'utf8'), goodTags, command);
      }

      // The title hook and the login report save from the page's side; no caller to answer,
      // so the title hook writes the failure on standard error.
      const linesBefore = stderrLines().filter((l) => l === profilesFailure).length;
      await view.evaluate('site.title("(3) Chats")');
      await view.evaluate('site.login()');
      for (const deadline = Date.now() + 10000; ; await sleep(100)) {
        if (stderrLines().filter((l) => l === profilesFailure).length > linesBefore) break;
        assert.ok(Date.now() < deadline, `no failure line on standard error:\n${session.app.stderr}`);
      }
      // The watcher probes again every pass; give the login report time to be tried.
      await sleep(2500);
      assert.equal(await readFile(profilesFile, 'utf8'), goodProfiles);
      // Reads go on working, and so does the program.
      assert.equal(session.app.running, true);
      const [status, list] = await session.command('get_tags');
      assert.equal(status, 'ok');
      assert.equal(JSON.stringify(list, null, 2), goodTags);
      const leftovers = (await readdir(session.folder)).filter((n) => n.endsWith('.tmp'));
      if (leftovers.length > 0) console.log(`new files left behind: ${leftovers.join(', ')}`);
    });

    it('saves the whole current list with the first save after the fault is mended', async () => {
      await fault.mend(session.folder);
      const [status, list] = await session.command('add_profile', { name: 'Después' });
      assert.equal(status, 'ok', JSON.stringify(list));
      assert.equal(await readFile(profilesFile, 'utf8'), JSON.stringify(list, null, 2));
      // The changes that failed to save stayed in memory and are in the file now.
      const byId = new Map(list.map((p) => [p.id, p]));
      assert.deepEqual(list.map((p) => p.name), ['A', 'B cambiada', 'Nueva', 'Después']);
      assert.equal(byId.get(B).muted, true);
      assert.equal(byId.get(A).unread, true);
      const [tagStatus, tags] = await session.command('add_tag', { name: 'otra', color: '#000000' });
      assert.equal(tagStatus, 'ok');
      assert.equal(await readFile(tagsFile, 'utf8'), JSON.stringify(tags, null, 2));
      assert.deepEqual(tags.map((t) => t.name), ['work', 'casa', 'otra']);
    });
  });
}
