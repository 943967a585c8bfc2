// Memory of the program with 1, 5 and 10 open messaging views of the test site's page, against
// bare WebKitGTK views of that page each with its own network session (bare_views): PSS summed
// over every process of the program (itself and all it started), from /proc/*/smaps_rollup,
// once the views are loaded and hidden and the numbers have settled. Aim: at most 1.05x. The
// program is driven through the remote inspector from its front-end's page, which costs that
// page's process memory of its own; so the views' own cost, each total less the same program's
// total with no view, is given beside the totals.
// Run in the test site's namespaces, from the source tree:
//   unshare --mount --net -- sh tests/e2e/driver/namespace.sh node bench/views/memory.mjs <build>
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { App, dataHome, startDisplay } from '../../tests/e2e/driver/index.mjs';
import { siteUrl, startSite } from '../../tests/e2e/driver/site.mjs';

const build = resolve(process.argv[2] ?? 'build');
const { corvane: program, bare } = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const pages = resolve('dist/corvane/browser');
const counts = (process.env.COUNTS ?? '1,5,10').split(',').map(Number);
const runs = Number(process.env.RUNS ?? 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function tree(root) {
  const parents = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, 'utf8').catch(() => '');
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (rest.length > 1) parents.set(Number(name), Number(rest[1]));
  }
  const found = [root];
  for (let i = 0; i < found.length; i++) {
    for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  }
  return found;
}

// PSS in MiB of a process and everything it started; with BREAKDOWN set, each process's too.
async function pss(root) {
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

async function settled(pid) {
  await sleep(5000);
  const samples = [];
  for (let i = 0; i < 3; i++, await sleep(1000)) samples.push(await pss(pid));
  return samples.sort((a, b) => a - b)[1];
}

async function freePort() {
  const server = createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

async function measureProgram(display, count) {
  const home = await dataHome();
  const folder = join(home.path, 'com.corvane');
  await mkdir(folder, { recursive: true });
  const profiles = Array.from({ length: count }, (_, n) => ({
    id: id(n), name: `P${n}`, user_data_dir: join(folder, `profile_${n}`), unread: false,
    is_logged_in: false, number: null, muted: false, tags: [], last_notification_date: null,
  }));
  await writeFile(join(folder, 'profiles.json'), JSON.stringify(profiles, null, 2));
  const app = await App.launch({ display, home, bin: program });
  try {
    const main = await app.page();
    await main.waitFor('document.readyState === "complete" && window.__CORVANE__');
    for (const p of profiles) {
      await main.evaluateAsync(
        `window.__CORVANE__.invoke('show_webview_js_style', { id: '${p.id}', x: 0, y: 0, width: 400, height: 300 })`,
      );
    }
    for (const deadline = Date.now() + 60000; (await app.pageCount(siteUrl)) < count; await sleep(100)) {
      if (Date.now() > deadline) throw new Error('views did not load');
    }
    await sleep(1000);
    await main.evaluateAsync(`window.__CORVANE__.invoke('hide_all_webviews_js_style')`);
    main.close();
    return await settled(app.child.pid);
  } finally {
    await app.kill();
    await home.remove();
  }
}

async function measureBare(display, count) {
  const folder = await mkdtemp(join(tmpdir(), 'bare-views-'));
  const port = await freePort();
  const child = spawn(bare, [pages, siteUrl, String(count), folder], {
    // The same engine settings as the program's runs, the remote inspector included.
    env: {
      ...process.env,
      ...display.env,
      XDG_CACHE_HOME: join(folder, 'cache'),
      XDG_CONFIG_HOME: join(folder, 'config'),
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
    },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    await new Promise((resolveReady, reject) => {
      if (count === 0) return resolveReady();
      const timer = setTimeout(() => reject(new Error('bare views did not load')), 60000);
      child.stdout.on('data', (chunk) => {
        if (String(chunk).includes('ready')) {
          clearTimeout(timer);
          resolveReady();
        }
      });
    });
    return await settled(child.pid);
  } finally {
    child.kill('SIGKILL');
    await sleep(500);
    await rm(folder, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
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
      ours.push(await measureProgram(display, count));
      theirs.push(await measureBare(display, count));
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
