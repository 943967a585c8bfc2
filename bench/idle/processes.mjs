// What the soak, idle and memory runs read of a process and everything it started, from /proc.
import { readFile } from 'node:fs/promises';

import { descendants } from '../../tests/e2e/driver/index.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));

// The process and its descendants.
export async function tree(root) {
  return [root, ...(await descendants(root))];
}

// PSS in MiB, summed over the tree; with BREAKDOWN set, each process's is printed too.
export async function pss(root) {
  let kib = 0;
  const parts = [];
  for (const pid of await tree(root)) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
    const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
    if (!match) continue;
    kib += Number(match[1]);
    const name = (await readFile(`/proc/${pid}/comm`, 'utf8').catch(() => '?')).trim();
    parts.push(`${name}=${(Number(match[1]) / 1024).toFixed(1)}`);
  }
  if (process.env.BREAKDOWN) console.log('  ', parts.join(' '));
  return kib / 1024;
}

// CPU seconds (user + system) used so far by every process of the tree, by pid; the time of
// children that have already ended and been waited for is in their parents' cutime and cstime.
export async function cpu(root) {
  const ticks = 100; // USER_HZ on Linux
  const used = new Map();
  for (const pid of await tree(root)) {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (rest.length < 17) continue;
    // Fields 14 to 17 of stat: utime, stime, cutime, cstime; rest[0] is field 3.
    const [utime, stime, cutime, cstime] = rest.slice(11, 15).map(Number);
    used.set(pid, (utime + stime + cutime + cstime) / ticks);
  }
  return used;
}

// CPU seconds the tree used between two readings of cpu(), counting only processes alive at both.
export function cpuBetween(before, after) {
  let seconds = 0;
  for (const [pid, value] of after) seconds += value - (before.get(pid) ?? 0);
  return seconds;
}
