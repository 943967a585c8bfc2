// Soak: the program with 30 profiles whose messaging views are open (and hidden) and whose pages
// change their titles every second for 10 minutes. Prints the titles set, the saves of
// profiles.json seen, the "title-changed" and "profile-updated" events the front-end's page got
// (each profile's titles in order, none missing), and the PSS of all the program's processes at
// 1 and at 10 minutes (aim: within 5 %). Not a test; it prints figures.
// Run in the test site's namespaces, from the source tree:
//   sh tests/e2e/driver/enter_namespace.sh node bench/soak/soak.mjs <build>
// PROFILES and MINUTES change the size and the length of the run.
import { watch } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';

import { App, dataHome, startDisplay } from '../../tests/e2e/driver/index.mjs';
import { siteUrl, startSite } from '../../tests/e2e/driver/site.mjs';
import { pss, sleep } from '../idle/processes.mjs';

const build = resolve(process.argv[2] ?? 'build');
const { corvane: program } = JSON.parse(await readFile(join(build, 'bench/views/programs.json'), 'utf8'));
const count = Number(process.env.PROFILES ?? 30);
const minutes = Number(process.env.MINUTES ?? 10);
const id = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

// In the front-end's page: per profile, how many titles and updates arrived, and whether each
// title was the next one; nothing kept that grows with the run.
const recorder = `(async () => {
  const bridge = window.__CORVANE__;
  const seen = (window.soak = { titles: {}, updates: 0, outOfOrder: 0 });
  const titles = bridge.registerCallback(({ payload: [profile, title] }) => {
    const n = Number(/^\\((\\d+)\\)/.exec(title)?.[1]);
    const last = seen.titles[profile] ?? 0;
    if (n !== last + 1) seen.outOfOrder += 1;
    seen.titles[profile] = n;
  });
  const updates = bridge.registerCallback(() => (seen.updates += 1));
  await bridge.invoke('shell:event.listen', { event: 'title-changed', handler: titles });
  await bridge.invoke('shell:event.listen', { event: 'profile-updated', handler: updates });
})()`;

// Each page's title is set from here every second, "(1) Chats", "(2) Chats", ...: the engine
// slows the timers of hidden pages, so the pages' own could not keep the pace.
async function tick(pages, set) {
  await Promise.all(
    pages.map(async (page, i) => {
      set[i] += 1;
      await page.evaluate(`site.title('(${set[i]}) Chats'), null`);
    }),
  );
}

const display = await startDisplay();
const site = await startSite();
const home = await dataHome();
let app;
try {
  const folder = join(home.path, 'com.corvane');
  await mkdir(folder, { recursive: true });
  const profiles = Array.from({ length: count }, (_, n) => ({
    id: id(n), name: `P${n}`, user_data_dir: join(folder, `profile_${n}`), unread: false,
    is_logged_in: false, number: null, muted: true, tags: [], last_notification_date: null,
  }));
  await writeFile(join(folder, 'profiles.json'), JSON.stringify(profiles, null, 2));

  app = await App.launch({ display, home, bin: program });
  const main = await app.page();
  await main.waitFor('document.readyState === "complete" && window.__CORVANE__');
  const known = [main.socketPath];
  const pages = [];
  for (const p of profiles) {
    await main.evaluateAsync(
      `window.__CORVANE__.invoke('show_webview_js_style', { id: '${p.id}', x: 0, y: 0, width: 400, height: 300 })`,
    );
    const page = await app.page(siteUrl, { except: known, timeout: 60000 });
    await page.waitFor('document.readyState === "complete" && window.site');
    known.push(page.socketPath);
    pages.push(page);
  }
  await main.evaluateAsync(`window.__CORVANE__.invoke('hide_all_webviews_js_style')`);
  await main.evaluateAsync(recorder);
  await sleep(3000);

  // Every save replaces profiles.json by a rename into the folder.
  let saves = 0;
  const watcher = watch(folder, (event, name) => {
    if (name === 'profiles.json' && event === 'rename') saves += 1;
  });

  const set = pages.map(() => 0);
  const started = Date.now();
  const samples = {};
  let late = 0;
  for (let second = 1; second <= minutes * 60; second++) {
    await tick(pages, set);
    if (second === 60 || second === minutes * 60) {
      samples[second / 60] = await pss(app.child.pid);
      console.log(`${second / 60} min: PSS ${samples[second / 60].toFixed(1)} MiB`);
    }
    const wait = started + second * 1000 - Date.now();
    if (wait < 0) late += 1;
    await sleep(wait);
  }
  await sleep(5000); // the last titles' saves and events land
  watcher.close();

  const titles = set.reduce((a, b) => a + b, 0);
  const seen = await main.evaluate('window.soak');
  const delivered = Object.values(seen.titles).reduce((a, b) => a + b, 0);
  const stored = JSON.parse(await readFile(join(folder, 'profiles.json'), 'utf8'));
  console.log(`profiles ${count}, minutes ${minutes}, seconds whose titles took longer than a second ${late}`);
  console.log(`titles set ${titles}; saves of profiles.json seen ${saves}`);
  console.log(`title-changed delivered ${delivered}, out of order or missing ${seen.outOfOrder}; profile-updated ${seen.updates}`);
  console.log(`stored: ${stored.filter((p) => p.unread).length} of ${stored.length} unread`);
  const growth = (samples[minutes] / samples[1] - 1) * 100;
  console.log(`PSS at 1 min ${samples[1].toFixed(1)} MiB, at ${minutes} min ${samples[minutes].toFixed(1)} MiB (${growth >= 0 ? '+' : ''}${growth.toFixed(2)} %)`);
  console.log(`running at the end: ${app.running}`);
} finally {
  await app?.kill();
  await home.remove();
  await site.stop();
  await display.stop();
}
