// Programs a test file starts through the driver end with the file: when its tests are over
// (node runs them with --test-force-exit), whatever of them still runs is killed with all it
// started, so that a failed test cannot leave a program, a server or an X server behind to
// hold the file open until its time limit.
import { spawn as spawnChild } from 'node:child_process';
import { once } from 'node:events';

import { below, processTableNow, signal } from './processes.mjs';

const running = new Set();

process.on('exit', () => {
  if (!running.size) return;
  const table = processTableNow();
  const roots = [...running].map((child) => child.pid);
  // All stopped first, so that none starts another meanwhile.
  const all = [...roots, ...below(table, roots)];
  for (const pid of all) signal(pid, 'SIGSTOP');
  for (const pid of all) signal(pid, 'SIGKILL');
});

// node:child_process's spawn, for a process that ends with the test file at the latest.
export function spawn(command, args, options) {
  const child = spawnChild(command, args, options);
  if (child.pid !== undefined) {
    running.add(child);
    child.once('exit', () => running.delete(child));
  }
  return child;
}

// Ends `child` with the signal `name` unless it has ended already, and waits for its end.
export async function terminate(child, name = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  child.kill(name);
  await exited;
}
