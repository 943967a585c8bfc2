// A release whose program still reports the running version, here the program's own build
// offered as 0.2.0: installed once and restarted into once; the restarted program refuses it
// with its line and works on. The restarted image keeps nothing of the old one: no descriptor
// that the old image opened, no helper process of its engine, ended or not, and not the old
// image's launcher's ids.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';

import { binary } from '../driver/app.mjs';
import { App, children, dataHome, startDisplay } from '../driver/index.mjs';
import {
  descriptors, failurePrefix, inPieces, lines, manifest, ownLines, packagePath,
  programCopy, signatureFile, sleep, startReleaseServer, until,
} from './releases.mjs';

// Kernel objects with an identity of their own: the same one open in two images is one
// inherited. Standard input, output and error are the launcher's.
const sockets = (fds) => [...fds].filter(([fd, target]) => fd > 2 && /^(socket|pipe):\[\d+\]$/.test(target))
  .map(([, target]) => target);
// The device files held open, as a sorted list.
const devices = (fds) => [...fds.values()].filter((target) => target.startsWith('/dev/')).sort();
// The environment a process was started with.
const environment = async (pid) => (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0');
const launcherIds = { DESKTOP_STARTUP_ID: 'launcher-1_TIME1', XDG_ACTIVATION_TOKEN: 'token-1' };
const idsIn = (entries) => entries.filter((entry) => /^(DESKTOP_STARTUP_ID|XDG_ACTIVATION_TOKEN)=/.test(entry));

describe('a restart into a release that still reports 0.1.9', () => {
  let display, home, release, copy, bytes;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    release = await startReleaseServer();
    copy = await programCopy();
    bytes = await readFile(binary);
  });

  after(async () => {
    try {
      await release?.stop();
      await copy?.remove();
      await home?.remove();
    } finally {
      await display?.stop();
    }
  });

  it('is installed once and refused after the restart, which holds nothing of the old image', async () => {
    // In pieces a moment apart, so that the old image is seen while it downloads.
    const piece = Math.ceil(bytes.length / 4);
    release.serve(manifest(await signatureFile(bytes)),
      inPieces(bytes, [piece, piece, piece, bytes.length - 3 * piece]));
    // Started as a launcher that does startup notification starts it.
    const app = await App.launch({ display, home, bin: copy.path, env: launcherIds });
    const pid = app.child.pid;
    let old, restarted;
    try {
      await until('the download', () => app.stdout.startsWith('downloaded '), 60000);
      old = { fds: await descriptors(pid), children: await children(pid) };
      assert.notDeepEqual(old.children, [], 'the engine has no helper processes');
      assert.deepEqual(idsIn(await environment(pid)), ['DESKTOP_STARTUP_ID=launcher-1_TIME1', 'XDG_ACTIVATION_TOKEN=token-1']);

      const line = await until('the failure line',
        () => ownLines(app.stderr).find((l) => l.startsWith(failurePrefix)), 60000);
      assert.equal(line, `${failurePrefix}the release 0.2.0 was installed but the program still reports 0.1.9`);
      const page = await app.page();
      assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
      page.close();
      // Time for a second download or restart to show, and for helpers to end.
      await sleep(1500);
      assert.deepEqual(release.requests, ['/updates.json', packagePath, '/updates.json']);
      assert.deepEqual(lines(app.stdout).filter((l) => !l.startsWith('downloaded ')),
        ['download finished', 'update installed']);
      assert.deepEqual(ownLines(app.stderr), [line]);
      assert.ok(app.running);
      await copy.assertHolds(bytes);

      restarted = await descriptors(pid);
      assert.deepEqual(idsIn(await environment(pid)), []);
      assert.ok(![...restarted.values()].includes(`/proc/${pid}/cmdline`), 'the argument reader is still open');
      const now = await children(pid);
      assert.deepEqual(now.filter((child) => old.children.some((o) => o.pid === child.pid)), []);
      assert.deepEqual(now.filter((child) => child.state === 'Z'), []);
      // What the old image handed over stays with the program: its helpers do not inherit it.
      assert.notDeepEqual(now, []);
      for (const child of now) {
        const entries = await environment(child.pid);
        assert.ok(entries.includes(`XDG_DATA_HOME=${home.path}`));
        assert.deepEqual(entries.filter((entry) => entry.startsWith('CORVANE_SHELL_')), []);
        assert.deepEqual(idsIn(entries), []);
      }
    } finally {
      await app.kill();
    }

    // A fresh start of the same file, offered nothing: the restarted image holds the same device
    // files, and none of the old image's sockets and pipes.
    release.serve(manifest(await signatureFile(bytes), { version: '0.1.9' }), inPieces(bytes, [bytes.length]));
    const fresh = await App.launch({ display, home, bin: copy.path });
    try {
      await until('the manifest to be asked for', () => release.requests.length > 0);
      const page = await fresh.page();
      assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
      page.close();
      await sleep(1500);
      const started = await descriptors(fresh.child.pid);
      assert.deepEqual(devices(restarted), devices(started));
      // The launcher's own, which every start is given, are in the fresh start too.
      const opened = sockets(old.fds).filter((target) => !sockets(started).includes(target));
      assert.deepEqual(sockets(restarted).filter((target) => opened.includes(target)), []);
    } finally {
      await fresh.kill();
    }
  });
});
