// A second start on a folder that a running copy holds hands over to that copy, which brings its
// window to the front (out of the minimised state, raised, active) under a real window manager;
// the second start ends with its line and status 0 whether or not the copy can be reached.
// Copies on other folders stay apart, and the copy's socket takes nothing but its one request.
// The launcher's id of the second start goes with the request: the copy completes the launcher's
// startup notification and presents with the id's time, as a launcher and the window manager see
// on the root window.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readdir, rm, stat } from 'node:fs/promises';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, signal, spawn, startDisplay, terminate } from '../driver/index.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, find, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const found = await find().catch(() => undefined);
    if (found !== undefined && found !== false) return found;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Openbox on the test's display, with a configuration folder of its own.
async function startOpenbox(display) {
  const config = await mkdtemp(join(tmpdir(), 'corvane-openbox-'));
  const env = { ...process.env, ...display.env, HOME: config, XDG_CONFIG_HOME: config };
  const wm = spawn(process.env.CORVANE_OPENBOX ?? 'openbox', ['--sm-disable'], { env, stdio: 'ignore' });
  await until('the window manager', async () => {
    const { stdout } = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env });
    return /window id/.test(stdout);
  });
  return {
    async stop() {
      await terminate(wm);
      await rm(config, { recursive: true, force: true });
    },
  };
}

describe('a second start presents the running window', () => {
  let display, wm;

  before(async () => {
    display = await startDisplay();
    wm = await startOpenbox(display);
  });

  after(async () => {
    try {
      await wm?.stop();
    } finally {
      await display?.stop();
    }
  });

  // A copy on a home of its own, with an XDG_RUNTIME_DIR of its own (a folder only the user can
  // enter), the one given, or none when `runtime` is false; its window shown and active.
  // `launch(more)` starts the program again there, with `more` in its environment.
  async function started({ runtime = true, env: first = {} } = {}) {
    const home = await dataHome();
    const env = {};
    if (runtime === true) {
      env.XDG_RUNTIME_DIR = home.runtime;
    } else {
      env.XDG_RUNTIME_DIR = runtime || undefined;
    }
    const launch = (more = {}) => App.launch({ display, home, env: { ...env, ...more } });
    const app = await launch(first);
    const window = await app.window();
    await until('the window to be active', async () => (await app.x11.activeWindow()) === window);
    return { home, env, app, window, launch, folder: join(home.path, 'com.corvane') };
  }

  async function stop(copy) {
    if (!copy) return;
    await copy.app.kill();
    await copy.home.remove();
  }

  // Another program's window laid exactly over `window`, and active.
  async function cover(x11, window) {
    const { x, y, width, height } = await x11.geometry(window);
    const title = `cover-${Date.now()}`;
    const other = spawn('xmessage', ['-title', title, '-geometry', `${width}x${height}+${x}+${y}`, 'cover'], {
      env: x11.env,
      stdio: 'ignore',
    });
    const id = await until('the covering window', async () =>
      Number((await x11.xdotool('search', '--onlyvisible', '--name', `^${title}$`)).split('\n')[0]) || undefined,
    );
    await until('the covering window to be active', async () => (await x11.activeWindow()) === id);
    assert.equal((await x11.stacking()).at(-1), id);
    return {
      id,
      remove: () => terminate(other),
    };
  }

  // The root window's startup-notification messages and activation requests from now on, as the
  // watch tool reports them; `time` is the X server's time as it starts.
  async function watchRoot() {
    const tool = spawn(process.env.CORVANE_STARTUP_WATCH, [], {
      env: { ...process.env, ...display.env },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let text = '';
    tool.stdout.on('data', (chunk) => (text += chunk));
    const lines = () => text.split('\n').filter(Boolean);
    const time = await until('the watch to start', async () => {
      const first = lines()[0];
      return first?.startsWith('time ') ? Number(first.slice(5)) : undefined;
    });
    return {
      time,
      startups: () => lines().filter((l) => l.startsWith('startup ')).map((l) => l.slice(8)),
      // The times of the requests to activate `window`.
      activations: (window) =>
        lines().filter((l) => l.startsWith(`activate ${window} `)).map((l) => Number(l.split(' ')[3])),
      stop: () => terminate(tool),
    };
  }

  // Once the window has been asked to the front: the times of the requests, after a moment for
  // any further request or message to show.
  async function activated(watch, window) {
    await until('the request to activate the window', async () => watch.activations(window).length > 0);
    await sleep(500);
    return watch.activations(window);
  }

  // Writes `text` to the copy's socket as a sender of this user would, and waits for the copy to
  // close the connection.
  async function sendRaw(socket, text) {
    const connection = connect(socket);
    connection.on('error', () => {}); // the copy may drop it before all is written
    const closed = new Promise((resolve) => connection.on('close', resolve));
    await once(connection, 'connect');
    connection.end(text);
    await closed;
  }

  // How a second start ends: its one line and status 0.
  async function secondStart(copy, env = {}) {
    const second = await copy.launch(env);
    const timer = setTimeout(() => second.kill(), 20000);
    const ended = await second.exited;
    clearTimeout(timer);
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
    assert.equal(ended.stderr, `Corvane is already running for ${copy.folder}\n`);
    assert.equal(ended.stdout, '');
  }

  async function assertPresented({ app, window }) {
    const x11 = app.x11;
    await until('the window to be active and viewable', async () =>
      (await x11.activeWindow()) === window && (await x11.viewable(window)));
    assert.equal((await x11.stacking()).at(-1), window);
  }

  it('brings the window to the front when covered and when minimised', async () => {
    let copy, covering;
    try {
      copy = await started();
      // Resized by the user: presenting keeps the window as it is.
      await copy.app.x11.resize(copy.window, 900, 700);
      const geometry = await copy.app.x11.geometry(copy.window);
      covering = await cover(copy.app.x11, copy.window);
      await secondStart(copy);
      await assertPresented(copy);

      await copy.app.x11.minimize(copy.window);
      await until('the window to be minimised', async () => !(await copy.app.x11.viewable(copy.window)));
      assert.notEqual(await copy.app.x11.activeWindow(), copy.window);
      await secondStart(copy);
      await assertPresented(copy);
      // Where it was, once the window manager's animation of the restore has ended.
      await until('the window where it was', async () =>
        JSON.stringify(await copy.app.x11.geometry(copy.window)) === JSON.stringify(geometry));
      assert.ok(copy.app.running);
    } finally {
      await covering?.remove();
      await stop(copy);
    }
  });

  it('keeps its socket in a folder only the user can enter, readable and writable by the user alone', async () => {
    for (const runtime of [true, false]) {
      let copy;
      try {
        copy = await started({ runtime });
        let socket;
        if (runtime) {
          const folder = join(copy.env.XDG_RUNTIME_DIR, 'com.corvane');
          assert.equal((await stat(folder)).mode & 0o777, 0o700);
          const names = await readdir(folder);
          assert.equal(names.length, 1, names.join());
          assert.match(names[0], /^[0-9a-f]{16}\.sock$/);
          socket = join(folder, names[0]);
        } else {
          socket = join(copy.folder, '.com.corvane.sock');
        }
        const info = await stat(socket);
        assert.ok(info.isSocket());
        assert.equal(info.mode & 0o777, 0o600);
        assert.equal(info.uid, process.getuid());
        // Gone with the copy, so that the folder holds nothing of it.
        await copy.app.kill();
        await assert.rejects(stat(socket), { code: 'ENOENT' });
      } finally {
        await stop(copy);
      }
    }
  });

  it('ignores anything but the one request, and answers the request after', async () => {
    let copy, covering;
    try {
      copy = await started({ runtime: false });
      covering = await cover(copy.app.x11, copy.window);
      const socket = join(copy.folder, '.com.corvane.sock');
      const wrong = [
        'hello\n',
        'present', // cut short
        'PRESENT\n',
        'presents\n',
        'present launcher-1', // cut short after the id
        'present\tlauncher-1\n',
        'x'.repeat(100000),
        '', // a connection that says nothing and closes
      ];
      for (const text of wrong) await sendRaw(socket, text);
      // A connection that says nothing and stays open: the copy lets it go and serves the next.
      const silent = connect(socket);
      await once(silent, 'connect');
      await sleep(1500);
      assert.equal(await copy.app.x11.activeWindow(), covering.id);
      assert.equal((await copy.app.x11.stacking()).at(-1), covering.id);
      assert.ok(copy.app.running);

      await secondStart(copy);
      await assertPresented(copy);
      silent.destroy();
      assert.deepEqual(copy.app.stderr.split('\n').filter((l) => /second start|socket/.test(l)), []);
    } finally {
      await covering?.remove();
      await stop(copy);
    }
  });

  it("completes the launcher's start with the id it hands on, and presents with the id's time", async () => {
    let copy, covering, watch;
    try {
      watch = await watchRoot();
      // The first start's own id, which GTK completes as the window shows.
      const first = `corvane-first_TIME${watch.time}`;
      copy = await started({ env: { DESKTOP_STARTUP_ID: first } });
      await until('the first start to be completed', async () =>
        watch.startups().includes(`remove: ID="${first}"`));
      await watch.stop();

      // `at`: presented with the id's time, or with the server's time after the watch began.
      const cases = [
        { env: (t) => ({ DESKTOP_STARTUP_ID: `launcher-1_TIME${t}` }), completed: (t) => `launcher-1_TIME${t}`, at: 'id' },
        { env: () => ({ DESKTOP_STARTUP_ID: 'launcher-2' }), completed: () => 'launcher-2', at: 'now' },
        // The activation token goes first.
        {
          env: (t) => ({ XDG_ACTIVATION_TOKEN: `token-3_TIME${t}`, DESKTOP_STARTUP_ID: 'launcher-3' }),
          completed: (t) => `token-3_TIME${t}`,
          at: 'id',
        },
        // Only a time: nothing to complete, and GTK presents the window with it, once.
        { env: (t) => ({ DESKTOP_STARTUP_ID: `_TIME${t}` }), completed: () => undefined, at: 'id' },
      ];
      for (const c of cases) {
        covering = await cover(copy.app.x11, copy.window);
        watch = await watchRoot();
        const env = c.env(watch.time);
        await secondStart(copy, env);
        await assertPresented(copy);
        const times = await activated(watch, copy.window);
        const what = JSON.stringify(env);
        const completed = c.completed(watch.time);
        assert.deepEqual(watch.startups(), completed ? [`remove: ID="${completed}"`] : [], what);
        assert.equal(times.length, 1, what);
        if (c.at === 'id') assert.equal(times[0], watch.time, what);
        else assert.ok(times[0] > watch.time, what);
        await watch.stop();
        await covering.remove();
        covering = undefined;
      }
      assert.ok(copy.app.running);
    } finally {
      await watch?.stop();
      await covering?.remove();
      await stop(copy);
    }
  });

  it('presents the window for a request whose id it cannot take, without the id', async () => {
    let copy, covering, watch;
    try {
      copy = await started({ runtime: false });
      const socket = join(copy.folder, '.com.corvane.sock');
      // Each with a time that would be taken if the id were.
      const requests = {
        'too long': `present ${'i'.repeat(251)}_TIME1\n`,
        'a space': 'present launcher 1_TIME1\n',
        'a control byte': 'present launcher\x011_TIME1\n',
        empty: 'present \n',
        missing: 'present\n',
      };
      for (const [what, text] of Object.entries(requests)) {
        covering = await cover(copy.app.x11, copy.window);
        watch = await watchRoot();
        await sendRaw(socket, text);
        await assertPresented(copy);
        const times = await activated(watch, copy.window);
        assert.deepEqual(watch.startups(), [], what);
        assert.equal(times.length, 1, what);
        assert.ok(times[0] > watch.time, what);
        await watch.stop();
        await covering.remove();
        covering = undefined;
      }
      assert.ok(copy.app.running);
      assert.deepEqual(copy.app.stderr.split('\n').filter((l) => /second start|socket|startup/.test(l)), []);
    } finally {
      await watch?.stop();
      await covering?.remove();
      await stop(copy);
    }
  });

  it('still ends with its line when the running copy cannot be reached', async () => {
    let copy;
    try {
      copy = await started({ runtime: false });
      // A copy that hangs: its socket takes the request, which waits for it.
      signal(copy.app.child.pid, 'SIGSTOP');
      try {
        await secondStart(copy);
      } finally {
        signal(copy.app.child.pid, 'SIGCONT');
      }
      // A copy whose socket has gone.
      await rm(join(copy.folder, '.com.corvane.sock'));
      await secondStart(copy);
      assert.ok(copy.app.running);
    } finally {
      await stop(copy);
    }
  });

  it('leaves a copy on another folder alone', async () => {
    let first, other;
    const runtime = await mkdtemp(join(tmpdir(), 'corvane-runtime-'));
    try {
      // One runtime folder, as on a desktop: each data folder has its own socket there.
      first = await started({ runtime });
      other = await started({ runtime });
      assert.equal((await readdir(join(runtime, 'com.corvane'))).length, 2);
      assert.ok(other.app.running, other.app.stderr);
      assert.ok(!other.app.stderr.includes('already running'), other.app.stderr);
      await sleep(1000);
      assert.equal(await other.app.x11.activeWindow(), other.window);
      assert.equal((await other.app.x11.stacking()).at(-1), other.window);
      assert.ok(first.app.running);

      // Each copy's second start presents that copy's window.
      await secondStart(first);
      await assertPresented(first);
      await secondStart(other);
      await assertPresented(other);
    } finally {
      await stop(other);
      await stop(first);
      await rm(runtime, { recursive: true, force: true });
    }
  });
});
