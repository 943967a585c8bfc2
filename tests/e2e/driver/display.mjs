// A private X server for one test file. Xvfb picks a free display itself (-displayfd), so test
// files can run side by side without racing for a display number.
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { spawn, terminate } from './spawned.mjs';

export async function startDisplay({ width = 1280, height = 1024 } = {}) {
  const server = spawn(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  let errors = '';
  server.stderr.on('data', (chunk) => (errors += chunk));
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${errors}`)));
  });
  const display = `:${number}`;
  return {
    display,
    width,
    height,
    // GTK would take a Wayland display first, such as the desktop session's of a user who runs
    // the tests from a terminal.
    env: { DISPLAY: display, GDK_BACKEND: 'x11', WAYLAND_DISPLAY: undefined },
    stop: () => terminate(server),
  };
}

// A Wayland compositor of its own for one test file: weston on its headless backend, with a
// runtime folder of its own where its socket is, which the programs on it share.
export async function startWayland() {
  const runtime = await mkdtemp(join(tmpdir(), 'corvane-wayland-'));
  const socket = 'wayland-test';
  const server = spawn(
    'weston',
    ['--no-config', '--backend=headless-backend.so', `--socket=${socket}`, '--idle-time=0'],
    { env: { ...process.env, XDG_RUNTIME_DIR: runtime }, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let errors = '';
  server.stderr.on('data', (chunk) => (errors += chunk));
  for (const deadline = Date.now() + 10000; ; await new Promise((resolve) => setTimeout(resolve, 50))) {
    if (server.exitCode !== null) throw new Error(`weston ended (${server.exitCode}): ${errors}`);
    if (await stat(join(runtime, socket)).then((s) => s.isSocket(), () => false)) break;
    if (Date.now() > deadline) throw new Error(`weston did not start: ${errors}`);
  }
  return {
    // No X display, so that GTK and the engine speak Wayland alone.
    env: { WAYLAND_DISPLAY: socket, XDG_RUNTIME_DIR: runtime, GDK_BACKEND: 'wayland', DISPLAY: undefined },
    async stop() {
      await terminate(server);
      await rm(runtime, { recursive: true, force: true });
    },
  };
}
