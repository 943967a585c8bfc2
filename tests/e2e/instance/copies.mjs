// What the one-copy tests share: a fresh data home per test, a copy whose page takes commands,
// and the checks that a second start ended at once and changed nothing.
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { App, dataHome } from '../driver/index.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs `body(home, folder)` with a fresh data home and its app-data folder, removed afterwards.
export async function withHome(body) {
  const home = await dataHome();
  try {
    await body(home, join(home.path, 'com.corvane'));
  } finally {
    await home.remove();
  }
}

// A copy with its front-end's page ready for commands.
export async function started(display, home, env = {}) {
  const app = await App.launch({ display, home, env });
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
export async function assertRefused(app, folder) {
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

// Starts a second copy on `folder` with `env` and checks that it is refused and writes nothing:
// the folder's files stay byte for byte, and its own temporary, cache and configuration folders
// stay empty.
export async function assertSecondStartRefused(display, home, folder, env = {}) {
  const files = async () => {
    const entries = (await readdir(folder, { withFileTypes: true })).sort((a, b) => (a.name < b.name ? -1 : 1));
    return Promise.all(
      entries.map(async (e) => [e.name, e.isFile() ? await readFile(join(folder, e.name)) : null]),
    );
  };
  const before = await files();
  const own = {
    TMPDIR: join(home.path, 'second-tmp'),
    XDG_CACHE_HOME: join(home.path, 'second-cache'),
    XDG_CONFIG_HOME: join(home.path, 'second-config'),
  };
  for (const path of Object.values(own)) await mkdir(path, { recursive: true });
  await assertRefused(await App.launch({ display, home, env: { ...env, ...own } }), folder);
  assert.deepEqual(await files(), before);
  for (const path of Object.values(own)) assert.deepEqual(await readdir(path), [], path);
}
