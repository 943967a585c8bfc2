// A newer release offered: downloaded with a progress line per piece, verified, written over
// the executable with its mode, and the program started again from the new file with the same
// arguments once its window has gone.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { App, asTheUser, canBecome, dataHome, startDisplay } from '../driver/index.mjs';
import {
  failurePrefix, inPieces, lines, manifest, newProgram, ownLines, programCopy, signatureFile,
  startReleaseServer, until,
} from './releases.mjs';

const run = promisify(execFile);
const user = 65534; // a uid and gid of no one's, as the program's user where root must not be

describe('an update check that finds a newer release', () => {
  let display, home, release;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    release = await startReleaseServer();
  });

  after(async () => {
    try {
      await release?.stop();
      await home?.remove();
    } finally {
      await display?.stop();
    }
  });

  const restartLine = (path) => `restarted into the update: ${path} --from-test`;

  // Runs a copy of the program against the release and checks the whole update: the lines,
  // the new file and the restart.
  async function update({ bytes, pieces, announce = true, legacy = false, leftover }) {
    release.serve(manifest(await signatureFile(bytes, { legacy })), inPieces(bytes, pieces, { announce }));
    const copy = await programCopy();
    if (leftover) await writeFile(join(copy.folder, leftover), 'the start of an executable');
    const app = await App.launch({ display, home, bin: copy.path, args: ['--from-test'] });
    try {
      await app.window();
      await until('the restart', () => lines(app.stdout).includes(restartLine(copy.path)));
      // The same process, now running the new file: its old window is gone.
      assert.deepEqual(await app.x11.windowsOf(app.child.pid), []);
      await copy.assertHolds(bytes);
      assert.deepEqual(ownLines(app.stderr), []);
      return lines(app.stdout);
    } finally {
      await app.kill();
      await copy.remove();
    }
  }

  it('announced with its length: progress lines with the length, then install and restart', async () => {
    const stdout = await update({ bytes: newProgram(20000), pieces: [8192, 8192, 3616] });
    assert.deepEqual(stdout.slice(0, -1), [
      'downloaded 8192 from Some(20000)',
      'downloaded 16384 from Some(20000)',
      'downloaded 20000 from Some(20000)',
      'download finished',
      'update installed',
    ]);
  });

  it('announced without a length: progress lines that end in None', async () => {
    const stdout = await update({ bytes: newProgram(20000), pieces: [8192, 8192, 3616], announce: false });
    assert.deepEqual(stdout.slice(0, -1), [
      'downloaded 8192 from None',
      'downloaded 16384 from None',
      'downloaded 20000 from None',
      'download finished',
      'update installed',
    ]);
  });

  it('signed in the legacy form: installed as well', async () => {
    const stdout = await update({ bytes: newProgram(5000), pieces: [5000], legacy: true });
    assert.deepEqual(stdout.slice(0, -1), ['downloaded 5000 from Some(5000)', 'download finished',
      'update installed']);
  });

  it('removes the new file that an install killed while it wrote left beside the executable', async () => {
    // assertHolds: the folder holds the executable alone.
    const stdout = await update({ bytes: newProgram(5000), pieces: [5000], leftover: '.corvane.update-Kq3v9Z' });
    assert.deepEqual(stdout.slice(0, -1), ['downloaded 5000 from Some(5000)', 'download finished',
      'update installed']);
  });

  // Where the install cannot happen, the package is not even asked for (it would be fetched at
  // every start for nothing): one failure line, no progress line, nothing changed.
  const unwritable = [
    {
      // Read-only for root too; the mount ends with the test's namespace at the latest.
      name: 'on a read-only mount',
      prepare: async (copy) => {
        await run('mount', ['--bind', copy.folder, copy.folder]);
        await run('mount', ['-o', 'remount,bind,ro', copy.folder]);
        return { launch: { bin: copy.path }, undo: () => run('umount', [copy.folder]) };
      },
      reason: 'Read-only file system',
    },
    {
      // A system-wide install: as root, the folder is root's and the program runs as another
      // user; an ordinary user runs it as itself beside a folder of its own without write bits.
      name: 'in a folder the user may not write',
      prepare: async (copy) => {
        if (!canBecome(user)) {
          await chmod(copy.folder, 0o555);
          return { launch: asTheUser(copy.path), undo: () => chmod(copy.folder, 0o755) };
        }
        await chmod(copy.folder, 0o755);
        await run('chown', ['-R', `${user}:${user}`, home.path]);
        return {
          launch: {
            bin: 'setpriv',
            args: [`--reuid=${user}`, `--regid=${user}`, '--clear-groups', copy.path],
            env: { HOME: home.path }, // not root's, which the engine's sandbox would look into
          },
          undo: async () => {},
        };
      },
      reason: 'Permission denied',
    },
  ];
  for (const { name, prepare, reason } of unwritable) {
    it(`beside an executable ${name}: one failure line before the download`, async () => {
      const bytes = newProgram(3000);
      release.serve(manifest(await signatureFile(bytes)), inPieces(bytes, [3000]));
      const copy = await programCopy();
      const { launch, undo } = await prepare(copy);
      const app = await App.launch({ display, home, ...launch });
      try {
        const line = await until('the failure line',
          () => ownLines(app.stderr).find((l) => l.startsWith(failurePrefix)));
        assert.equal(line, `${failurePrefix}cannot write the update into ${copy.folder}: ${reason}`);
        const page = await app.page();
        assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
        page.close();
        assert.deepEqual(ownLines(app.stderr), [line]);
        assert.deepEqual(lines(app.stdout), []);
        assert.deepEqual(release.requests, ['/updates.json']);
        await copy.assertUnchanged();
      } finally {
        await app.kill();
        await undo();
        await copy.remove();
      }
    });
  }
});
