// Processes as /proc shows them: what tests and benchmarks read of a program and of what it started.
import { readdirSync, readFileSync } from 'node:fs';
import { readdir, readFile } from 'node:fs/promises';

// A process's parent and state from its /proc/<pid>/stat text, empty when it ended meanwhile.
function parseStat(stat) {
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return parent === undefined ? undefined : { parent: Number(parent), state };
}

const pids = (entries) => entries.filter((entry) => /^\d+$/.test(entry));

// Every process's parent and state, by pid.
export async function processTable() {
  const table = new Map();
  for (const entry of pids(await readdir('/proc'))) {
    const found = parseStat(await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => ''));
    if (found) table.set(Number(entry), found);
  }
  return table;
}

// The same, read at once: for the moment the test process ends, when nothing asynchronous runs.
export function processTableNow() {
  const table = new Map();
  for (const entry of pids(readdirSync('/proc'))) {
    let stat = '';
    try {
      stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {}
    const found = parseStat(stat);
    if (found) table.set(Number(entry), found);
  }
  return table;
}

// The processes that `pid` started itself, with the state letter of /proc ("Z" for a zombie).
export async function children(pid) {
  const found = [];
  for (const [child, { parent, state }] of await processTable()) if (parent === pid) found.push({ pid: child, state });
  return found;
}

// Every process below any of `roots` in `table`, nearest first.
export function below(table, roots) {
  const found = [];
  for (let queue = [...roots]; queue.length; ) {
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

// Every process below `pid`, nearest first.
export async function descendants(pid) {
  return below(await processTable(), [pid]);
}

// Sends `signal` to `pid` unless it has ended already; whether it was sent.
export function signal(pid, name) {
  try {
    process.kill(pid, name);
    return true;
  } catch (error) {
    if (error.code === 'ESRCH') return false;
    throw error;
  }
}
