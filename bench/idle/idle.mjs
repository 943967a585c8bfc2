// Idle cost: CPU seconds used by the program with 10 open, hidden messaging views of the test
// site's page over 60 s, against bare WebKitGTK views of the same page (bench/views/bare_views),
// both in one run, each summed over all its processes. The program's login watcher keeps probing
// the pages, so this is a figure to know, not a target.
// Run in the test site's namespaces, from the source tree:
//   sh tests/e2e/driver/enter_namespace.sh node bench/idle/idle.mjs <build>
// VIEWS and IDLE_SECONDS change the number of views and the length of the measure.
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';

import { startDisplay } from '../../tests/e2e/driver/index.mjs';
import { startSite } from '../../tests/e2e/driver/site.mjs';
import { withBareViews, withProgramViews } from '../views/hidden_views.mjs';
import { cpu, cpuBetween, sleep } from './processes.mjs';

const build = resolve(process.argv[2] ?? 'build');
const { corvane: program, bare } = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const views = Number(process.env.VIEWS ?? 10);
const seconds = Number(process.env.IDLE_SECONDS ?? 60);
const settle = 10000;

async function measure(pid) {
  await sleep(settle);
  const before = await cpu(pid);
  await sleep(seconds * 1000);
  return cpuBetween(before, await cpu(pid));
}

const display = await startDisplay();
const site = await startSite();
try {
  const ours = await withProgramViews({ display, program, count: views }, measure);
  const theirs = await withBareViews({ display, bare, count: views }, measure);
  console.log(`${views} hidden views, ${seconds} s after ${settle / 1000} s of settling: CPU seconds`);
  console.log(`  corvane ${ours.toFixed(2)}   bare WebKitGTK ${theirs.toFixed(2)}   ratio ${(ours / theirs).toFixed(2)}`);
} finally {
  await site.stop();
  await display.stop();
}
