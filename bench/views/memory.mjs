// Memory of the program with 1, 5 and 10 open messaging views of the test site's page, against
// bare WebKitGTK views of that page each with its own network session (bare_views): PSS summed
// over every process of the program (itself and all it started), from /proc/*/smaps_rollup,
// once the views are loaded and hidden and the numbers have settled. Aim: at most 1.05x. The
// program is driven through the remote inspector from its front-end's page, which costs that
// page's process memory of its own; so the views' own cost, each total less the same program's
// total with no view, is given beside the totals.
// Run in the test site's namespaces, from the source tree:
//   sh tests/e2e/driver/enter_namespace.sh node bench/views/memory.mjs <build>
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';

import { startDisplay } from '../../tests/e2e/driver/index.mjs';
import { startSite } from '../../tests/e2e/driver/site.mjs';
import { pss, sleep } from '../idle/processes.mjs';
import { withBareViews, withProgramViews } from './hidden_views.mjs';

const build = resolve(process.argv[2] ?? 'build');
const { corvane: program, bare } = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const counts = (process.env.COUNTS ?? '1,5,10').split(',').map(Number);
const runs = Number(process.env.RUNS ?? 3);

async function settled(pid) {
  await sleep(5000);
  const samples = [];
  for (let i = 0; i < 3; i++, await sleep(1000)) samples.push(await pss(pid));
  return samples.sort((a, b) => a - b)[1];
}

const display = await startDisplay();
const site = await startSite();
try {
  console.log(`views  corvane MiB  bare MiB  ratio   views' own: corvane  bare  ratio   (PSS, median of ${runs} runs each)`);
  let base;
  for (const count of [0, ...counts]) {
    const ours = [];
    const theirs = [];
    for (let run = 0; run < runs; run++) {
      ours.push(await withProgramViews({ display, program, count }, settled));
      theirs.push(await withBareViews({ display, bare, count, inspector: true }, settled));
    }
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const [a, b] = [median(ours), median(theirs)];
    if (count === 0) base = [a, b];
    const [ownA, ownB] = [a - base[0], b - base[1]];
    const own = count === 0 ? '' : `${ownA.toFixed(1).padStart(19)}  ${ownB.toFixed(1).padStart(4)}  ${(ownA / ownB).toFixed(3)}`;
    console.log(`${String(count).padStart(5)}  ${a.toFixed(1).padStart(11)}  ${b.toFixed(1).padStart(8)}  ${(a / b).toFixed(3)}  ${own}`);
  }
} finally {
  await site.stop();
  await display.stop();
}
