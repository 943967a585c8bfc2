// The two sides the memory and idle figures compare: the program with `count` stored profiles
// whose messaging views of the test site are opened and then hidden, and bare_views with as many
// views of the same page. Each hands the id of its first process to `measure` once its views have
// loaded, and stops and cleans up after.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { App, dataHome, freePort } from '../../tests/e2e/driver/index.mjs';
import { siteUrl } from '../../tests/e2e/driver/site.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
// The front-end's files, which bare_views serves as the program does.
const pages = resolve('dist/corvane/browser');

export async function withProgramViews({ display, program, count }, measure) {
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
    return await measure(app.child.pid);
  } finally {
    await app.kill();
    await home.remove();
  }
}

// With `inspector`, the engine runs its remote inspector as it does in the program's runs.
export async function withBareViews({ display, bare, count, inspector = false }, measure) {
  const folder = await mkdtemp(join(tmpdir(), 'bare-views-'));
  const env = { ...process.env, ...display.env, XDG_CACHE_HOME: join(folder, 'cache'), XDG_CONFIG_HOME: join(folder, 'config') };
  if (inspector) env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${await freePort()}`;
  const child = spawn(bare, [pages, siteUrl, String(count), folder], { env, stdio: ['ignore', 'pipe', 'ignore'] });
  try {
    await new Promise((ready, reject) => {
      if (count === 0) return ready();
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
