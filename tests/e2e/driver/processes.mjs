// Processes as /proc shows them: what tests and benchmarks read of a program and of what it started.
import { readdir, readFile } from 'node:fs/promises';

// Every process's parent and state, by pid.
export async function processTable() {
  const table = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    // Empty when the process ended meanwhile.
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (parent !== undefined) table.set(Number(entry), { parent: Number(parent), state });
  }
  return table;
}

// The processes that `pid` started itself, with the state letter of /proc ("Z" for a zombie).
export async function children(pid) {
  const found = [];
  for (const [child, { parent, state }] of await processTable()) if (parent === pid) found.push({ pid: child, state });
  return found;
}

// Every process below `pid`, nearest first.
export async function descendants(pid) {
  const table = await processTable();
  const found = [];
  for (let queue = [pid]; queue.length; ) {
    const parent = queue.shift();
    for (const [child, entry] of table) {
      if (entry.parent === parent) {
        found.push(child);
        queue.push(child);
      }
    }
  }
  return found;
}
