// Time from a title change in a messaging page to "profile-updated" handled in the front-end's
// page, with 1,000 profiles stored (each change rewrites profiles.json whole), beside its floor
// in the same run: bare_title, a bare WebKitGTK window of the same size with the front-end's page
// and one view of the same site, which on each title change rewrites the same profiles.json
// bytes durably and then evaluates one script in the page. The two run side by side, each on a
// display of its own, and the changes alternate between them, so that both see the same load.
// Also printed: the save alone (storage_bench, BM_SaveProfiles/1000). Aim: at most 16 ms beyond
// the save, for the median and the p90. Both pages of a program read the same clock
// (performance.timeOrigin + performance.now()). The endpoint in the front-end is a listener of
// its own, registered after the page's, so the page's handling of the event is counted.
// Run in the test site's namespaces, from the source tree:
//   sh tests/e2e/driver/enter_namespace.sh node bench/views/title_latency.mjs <build> [changes]
import { execFile, spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

import { App, dataHome, freePort, startDisplay } from '../../tests/e2e/driver/index.mjs';
import { siteUrl, startSite } from '../../tests/e2e/driver/site.mjs';

const build = resolve(process.argv[2] ?? 'build');
const changes = Number(process.argv[3] ?? 200);
const programs = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const pages = resolve('dist/corvane/browser');
const stored = 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const now = 'performance.timeOrigin + performance.now()';

// NaN when storage_bench no longer has that benchmark: the floor still stands beside the figure.
async function saveTime() {
  const { stdout } = await promisify(execFile)(programs.storage, [
    '--benchmark_filter=BM_SaveProfiles/1000$', '--benchmark_format=json', '--benchmark_repetitions=5',
    '--benchmark_report_aggregates_only=true',
  ]).catch(() => ({ stdout: '{}' }));
  const median = JSON.parse(stdout).benchmarks?.find((b) => b.aggregate_name === 'median');
  if (!median) return NaN;
  return median.real_time / (median.time_unit === 'us' ? 1000 : median.time_unit === 'ns' ? 1e6 : 1);
}

function storedProfiles(folder) {
  return Array.from({ length: stored }, (_, n) => ({
    id: id(n), name: `Perfil ${n}`, user_data_dir: join(folder, `profile_${n}`), unread: n % 3 === 0,
    is_logged_in: n % 2 === 0, number: n % 4 ? `+34 600 000 ${String(n).padStart(3, '0')}` : null,
    muted: false, tags: [], last_notification_date: n % 5 ? null : '2024-05-01T10:00:00+02:00',
  }));
}

// The program with its 1,000 profiles, its front-end listening for profile 0's updates, and
// profile 0's view open.
async function startCorvane(display) {
  const home = await dataHome();
  const folder = join(home.path, 'com.corvane');
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, 'profiles.json'), JSON.stringify(storedProfiles(folder), null, 2));
  const app = await App.launch({ display, home, bin: programs.corvane });
  const main = await app.page();
  await main.waitFor('document.readyState === "complete" && window.__CORVANE__');
  await main.waitFor(`document.querySelectorAll('[data-profile-id]').length === ${stored}`, { timeout: 30000 });
  await main.evaluateAsync(`(async () => {
    window.bench = [];
    const handler = window.__CORVANE__.registerCallback(({ payload }) => {
      if (payload.id === '${id(0)}') window.bench.push(${now});
    });
    await window.__CORVANE__.invoke('shell:event.listen', { event: 'profile-updated', handler });
    await window.__CORVANE__.invoke('show_webview_js_style', { id: '${id(0)}', x: 0, y: 0, width: 400, height: 300 });
  })()`);
  const view = await app.page(siteUrl);
  await view.waitFor('document.readyState === "complete" && window.site');
  return { name: 'corvane', app, main, view, stop: async () => { await app.kill(); await home.remove(); } };
}

// The floor, with a copy of the same profiles.json to rewrite.
async function startBare(display) {
  const folder = await mkdtemp(join(tmpdir(), 'bare-title-'));
  const file = join(folder, 'profiles.json');
  await writeFile(file, JSON.stringify(storedProfiles(folder), null, 2));
  const port = await freePort();
  const child = spawn(programs.bare_title, [pages, siteUrl, folder, file], {
    env: {
      ...process.env,
      ...display.env,
      XDG_CACHE_HOME: join(folder, 'cache'),
      XDG_CONFIG_HOME: join(folder, 'config'),
      TMPDIR: folder,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const app = new App(child, port, display);
  const main = await app.page('corvane://');
  await main.waitFor('document.readyState === "complete"');
  await main.evaluate(`window.bench = []; window.__onTitle = () => window.bench.push(${now}); true`);
  const view = await app.page(siteUrl);
  await view.waitFor('document.readyState === "complete" && window.site');
  return {
    name: 'bare', app, main, view,
    stop: async () => {
      await app.kill();
      await rm(folder, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    },
  };
}

// One title change: milliseconds from setting the title to the page's listener.
async function change(program, i) {
  const { main, view } = program;
  const before = await main.evaluate('window.bench.length');
  const sent = await view.evaluate(`(() => { const t = ${now}; document.title = '${i % 2 ? 'Chats' : `(${i}) Chats`}'; return t; })()`);
  await main.waitFor(`window.bench.length > ${before}`, { interval: 5 });
  return (await main.evaluate(`window.bench[${before}]`)) - sent;
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const site = await startSite();
const displays = [await startDisplay(), await startDisplay()];
const running = [];
try {
  running.push(await startCorvane(displays[0]));
  running.push(await startBare(displays[1]));
  await sleep(2000);
  const times = new Map(running.map((p) => [p.name, []]));
  for (let i = 0; i < changes; i++) {
    // Each goes first every other time.
    for (const program of i % 2 ? [...running].reverse() : running) {
      times.get(program.name).push(await change(program, i));
      await sleep(20);
    }
  }
  for (const p of running) {
    p.main.close();
    p.view.close();
  }
  const save = await saveTime();
  const ours = times.get('corvane');
  const floor = times.get('bare');
  const row = (label, values) =>
    console.log(`  ${label.padEnd(34)} ${[0.5, 0.9, 0.99].map((q) => quantile(values, q).toFixed(2).padStart(7)).join(' ')} ${Math.max(...values).toFixed(2).padStart(7)}`);
  console.log(`title change -> "profile-updated" handled in the front-end, ${stored} profiles stored, ${changes} changes each (ms)`);
  console.log(`  ${''.padEnd(34)} ${['median', 'p90', 'p99', 'max'].map((h) => h.padStart(7)).join(' ')}`);
  row('corvane', ours);
  row('floor: bare WebKitGTK + same save', floor);
  console.log(`  save of ${stored} profiles alone (storage_bench, median): ${save.toFixed(2)} ms`);
  const beyond = (q) => quantile(ours, q) - save;
  const overFloor = (q) => quantile(ours, q) - quantile(floor, q);
  const floorBeyond = (q) => quantile(floor, q) - save;
  console.log(`  beyond the save:  median ${beyond(0.5).toFixed(2)} ms, p90 ${beyond(0.9).toFixed(2)} ms (aim: each at most 16 ms)`);
  console.log(`    the floor itself beyond the save: median ${floorBeyond(0.5).toFixed(2)} ms, p90 ${floorBeyond(0.9).toFixed(2)} ms`);
  console.log(`  beyond the floor: median ${overFloor(0.5).toFixed(2)} ms, p90 ${overFloor(0.9).toFixed(2)} ms`);
} finally {
  for (const p of running) await p.stop();
  for (const d of displays) await d.stop();
  await site.stop();
}
