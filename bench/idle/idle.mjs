// Idle cost: CPU seconds used by the program with 10 open, hidden messaging views of the test
// site's page over 60 s, against bare WebKitGTK views of the same page (bench/views/bare_views),
// both in one run, each summed over all its processes. The program's login watcher keeps probing
// the pages, so this is a figure to know, not a target.
// Run in the test site's namespaces, from the source tree:
//   unshare --mount --net -- sh tests/e2e/driver/namespace.sh node bench/idle/idle.mjs <build>
// VIEWS and IDLE_SECONDS change the number of views and the length of the measure.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { App, dataHome, startDisplay } from '../../tests/e2e/driver/index.mjs';
import { siteUrl, startSite } from '../../tests/e2e/driver/site.mjs';
import { cpu, cpuBetween, sleep } from './processes.mjs';

const build = resolve(process.argv[2] ?? 'build');
const { corvane: program, bare } = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const pages = resolve('dist/corvane/browser');
const views = Number(process.env.VIEWS ?? 10);
const seconds = Number(process.env.IDLE_SECONDS ?? 60);
const settle = 10000;
const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

async function measure(pid) {
  await sleep(settle);
  const before = await cpu(pid);
  await sleep(seconds * 1000);
  return cpuBetween(before, await cpu(pid));
}

async function measureProgram(display) {
  const home = await dataHome();
  const folder = join(home.path, 'com.corvane');
  await mkdir(folder, { recursive: true });
  const profiles = Array.from({ length: views }, (_, n) => ({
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
    for (const deadline = Date.now() + 60000; (await app.pageCount(siteUrl)) < views; await sleep(100)) {
      if (Date.now() > deadline) throw new Error('views did not load');
    }
    await sleep(1000);
    await main.evaluateAsync(`window.__CORVANE__.invoke('hide_all_webviews_js_style')`);
    main.close();
    return await measure(app.child.pid);
  } finally {
    await app.kill();
    await home.remove();
  }
}

async function measureBare(display) {
  const folder = await mkdtemp(join(tmpdir(), 'bare-views-'));
  const child = spawn(bare, [pages, siteUrl, String(views), folder], {
    env: { ...process.env, ...display.env, XDG_CACHE_HOME: join(folder, 'cache'), XDG_CONFIG_HOME: join(folder, 'config') },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    await new Promise((ready, reject) => {
      const timer = setTimeout(() => reject(new Error('bare views did not load')), 60000);
      child.stdout.on('data', (chunk) => {
        if (String(chunk).includes('ready')) {
          clearTimeout(timer);
          ready();
        }
      });
    });
    return await measure(child.pid);
  } finally {
    child.kill('SIGKILL');
    await sleep(500);
    await rm(folder, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

const display = await startDisplay();
const site = await startSite();
try {
  const ours = await measureProgram(display);
  const theirs = await measureBare(display);
  console.log(`${views} hidden views, ${seconds} s after ${settle / 1000} s of settling: CPU seconds`);
  console.log(`  corvane ${ours.toFixed(2)}   bare WebKitGTK ${theirs.toFixed(2)}   ratio ${(ours / theirs).toFixed(2)}`);
} finally {
  await site.stop();
  await display.stop();
}
