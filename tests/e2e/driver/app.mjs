// Starts the real program on a test display with its own data folder and remote inspector.
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { listTargets, Page } from './inspector.mjs';
import { spawn } from './spawned.mjs';
import { X11 } from './x11.mjs';

export const binary = process.env.CORVANE_BIN;
const alsaConfig = fileURLToPath(new URL('./alsa-null.conf', import.meta.url));

// A port on the loopback address that nothing listens on now.
export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A fresh folder for XDG_DATA_HOME, holding as well the program's temporary, cache,
// configuration and runtime folders, so that neither it nor its engine leaves anything outside
// the test, also where the user's session has folders of its own; remove() deletes it all.
export async function dataHome() {
  const path = await mkdtemp(join(tmpdir(), 'corvane-e2e-'));
  const home = {
    path,
    tmp: join(path, 'tmp'),
    cache: join(path, 'cache'),
    config: join(path, 'config'),
    runtime: join(path, 'runtime'),
  };
  for (const folder of [home.tmp, home.cache, home.config]) await mkdir(folder);
  await mkdir(home.runtime, { mode: 0o700 });
  // The engine's helper processes outlive the program by a moment and may still be writing.
  const remove = () => rm(path, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
  return { ...home, remove };
}

export class App {
  static async launch({ display, home, env = {}, bin = binary, args = [] }) {
    const port = await freePort();
    const child = spawn(bin, args, {
      env: {
        ...process.env,
        XDG_DATA_HOME: home.path,
        TMPDIR: home.tmp,
        XDG_CACHE_HOME: home.cache,
        XDG_CONFIG_HOME: home.config,
        XDG_RUNTIME_DIR: home.runtime,
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
        ALSA_CONFIG_PATH: alsaConfig,
        // A Wayland display's socket is in its runtime folder, where the engine's sandbox finds it.
        ...display.env,
        ...env,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    return new App(child, port, display);
  }

  constructor(child, port, display) {
    this.child = child;
    this.port = port;
    this.x11 = new X11(display);
    this.stdout = '';
    this.stderr = '';
    child.stdout.on('data', (chunk) => (this.stdout += chunk));
    child.stderr.on('data', (chunk) => (this.stderr += chunk));
    // { code, signal, stdout, stderr } once the process has ended.
    this.exited = new Promise((resolve) =>
      child.on('exit', (code, signal) =>
        // Let the pipes drain first.
        setImmediate(() => resolve({ code, signal, stdout: this.stdout, stderr: this.stderr })),
      ),
    );
  }

  get running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  async #poll(what, find, timeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
      if (!this.running) throw new Error(`the program ended before ${what}:\n${this.stderr}`);
      const found = await find().catch(() => undefined);
      if (found !== undefined) return found;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }

  // The inspector's connection to the page whose address starts with `prefix`; with `except`,
  // one whose socket is not in that list (a page not met before).
  async page(prefix = 'corvane://', { timeout = 20000, except = [] } = {}) {
    const target = await this.#poll(
      `a page at ${prefix}`,
      async () =>
        (await listTargets(this.port)).find((t) => t.url.startsWith(prefix) && !except.includes(t.socket)),
      timeout,
    );
    const page = await Page.connect(this.port, target.socket);
    page.socketPath = target.socket;
    return page;
  }

  // How many pages of the program show an address that starts with `prefix`.
  async pageCount(prefix) {
    return (await listTargets(this.port)).filter((t) => t.url.startsWith(prefix)).length;
  }

  // The X id of the program's visible top-level window.
  async window({ timeout = 20000 } = {}) {
    return this.#poll(
      'a visible window',
      async () => (await this.x11.windowsOf(this.child.pid))[0],
      timeout,
    );
  }

  // Closes the window the way a window manager does and waits for the program to end.
  async close() {
    await this.x11.closeWindow(await this.window());
    return this.exited;
  }

  // Ends the program with SIGTERM, and SIGKILL if that has not ended it within 10 s.
  async kill() {
    if (this.running) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.running && this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(timer);
    }
    return this.exited;
  }
}
