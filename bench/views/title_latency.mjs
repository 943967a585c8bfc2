// Time from a title change in a messaging page to "profile-updated" reaching the front-end's
// page, with 1,000 profiles stored (each change rewrites profiles.json whole), beside the time of
// that save alone (storage_bench, BM_SaveProfiles/1000). Aim: at most 16 ms beyond the save.
// Both pages read the same clock (performance.timeOrigin + performance.now()).
// Run in the test site's namespaces, from the source tree:
//   unshare --mount --net -- sh tests/e2e/driver/namespace.sh node bench/views/title_latency.mjs <build>
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

import { App, dataHome, startDisplay } from '../../tests/e2e/driver/index.mjs';
import { siteUrl, startSite } from '../../tests/e2e/driver/site.mjs';

const build = resolve(process.argv[2] ?? 'build');
const programs = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const stored = 1000;
const changes = 200;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const now = 'performance.timeOrigin + performance.now()';

async function saveTime() {
  const { stdout } = await promisify(execFile)(programs.storage, [
    '--benchmark_filter=BM_SaveProfiles/1000$', '--benchmark_format=json', '--benchmark_repetitions=5',
    '--benchmark_report_aggregates_only=true',
  ]);
  const median = JSON.parse(stdout).benchmarks.find((b) => b.aggregate_name === 'median');
  return median.real_time / (median.time_unit === 'us' ? 1000 : median.time_unit === 'ns' ? 1e6 : 1);
}

const display = await startDisplay();
const site = await startSite();
const home = await dataHome();
let app;
try {
  const folder = join(home.path, 'com.corvane');
  await mkdir(folder, { recursive: true });
  const profiles = Array.from({ length: stored }, (_, n) => ({
    id: id(n), name: `Perfil ${n}`, user_data_dir: join(folder, `profile_${n}`), unread: n % 3 === 0,
    is_logged_in: n % 2 === 0, number: n % 4 ? `+34 600 000 ${String(n).padStart(3, '0')}` : null,
    muted: false, tags: [], last_notification_date: n % 5 ? null : '2024-05-01T10:00:00+02:00',
  }));
  await writeFile(join(folder, 'profiles.json'), JSON.stringify(profiles, null, 2));
  app = await App.launch({ display, home, bin: programs.corvane });
  const main = await app.page();
  await main.waitFor('document.readyState === "complete" && window.__CORVANE__');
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
  await sleep(2000);

  const latencies = [];
  for (let i = 0; i < changes; i++) {
    const before = await main.evaluate('window.bench.length');
    const sent = await view.evaluate(`(() => { const t = ${now}; document.title = '${i % 2 ? 'Chats' : `(${i}) Chats`}'; return t; })()`);
    await main.waitFor(`window.bench.length > ${before}`, { interval: 5 });
    latencies.push((await main.evaluate(`window.bench[${before}]`)) - sent);
    await sleep(20);
  }
  main.close();
  view.close();
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  const save = await saveTime();
  console.log(`title change -> "profile-updated" in the front-end, ${stored} profiles stored, ${changes} changes`);
  console.log(`  median ${at(0.5).toFixed(2)} ms   p90 ${at(0.9).toFixed(2)} ms   p99 ${at(0.99).toFixed(2)} ms   max ${latencies.at(-1).toFixed(2)} ms`);
  console.log(`  save of ${stored} profiles alone (storage_bench, median): ${save.toFixed(2)} ms`);
  console.log(`  beyond the save: median ${(at(0.5) - save).toFixed(2)} ms, p90 ${(at(0.9) - save).toFixed(2)} ms (aim: at most 16 ms)`);
} finally {
  await app?.kill();
  await home.remove();
  await site.stop();
  await display.stop();
}
