// One run of the program built for the test site, with stored profiles, the front-end's page
// connected, and a record of the events that page receives.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { App, dataHome, startDisplay } from '../driver/index.mjs';
import { siteUrl, startSite } from '../driver/site.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function profile(id, name, folder, fields = {}) {
  return {
    id,
    name,
    user_data_dir: folder,
    unread: false,
    is_logged_in: false,
    number: null,
    muted: false,
    tags: [],
    last_notification_date: null,
    ...fields,
  };
}

// Runs in the front-end's page: every delivery of the three events, in order of arrival.
const recorder = `(async () => {
  if (window.e2e) return;
  const bridge = window.__CORVANE__;
  window.e2e = { events: [] };
  for (const event of ['profile-updated', 'title-changed', 'webview-loaded']) {
    const handler = bridge.registerCallback(({ payload }) => window.e2e.events.push([event, payload]));
    await bridge.invoke('shell:event.listen', { event, handler });
  }
})()`;

export class Session {
  // The environment every run of one test file shares: display, site and data folder.
  static async start() {
    const session = new this();
    session.display = await startDisplay();
    session.site = await startSite();
    session.home = await dataHome();
    session.folder = join(session.home.path, 'com.corvane');
    await mkdir(session.folder, { recursive: true });
    return session;
  }

  profileFolder(name) {
    return join(this.folder, name);
  }

  async writeProfiles(profiles) {
    await writeFile(join(this.folder, 'profiles.json'), JSON.stringify(profiles, null, 2));
  }

  async storedProfiles() {
    return JSON.parse(await readFile(join(this.folder, 'profiles.json'), 'utf8'));
  }

  // Starts the program and connects to its front-end's page.
  async launch() {
    this.app = await App.launch({ display: this.display, home: this.home });
    this.main = await this.app.page();
    await this.main.waitFor('document.readyState === "complete" && window.__CORVANE__');
    await this.main.evaluateAsync(recorder);
    this.views = new Map();
    return this.app;
  }

  async quit() {
    for (const view of this.views?.values() ?? []) view.close();
    this.main?.close();
    await this.app?.kill();
    this.app = undefined;
  }

  async stop() {
    try {
      await this.quit();
    } finally {
      await this.home?.remove();
      await this.site?.stop();
      await this.display?.stop();
    }
  }

  // ['ok', value] or ['error', text], as the front-end's page gets it.
  command(name, args = {}) {
    return this.main.evaluateAsync(
      `window.__CORVANE__.invoke(${JSON.stringify(name)}, ${JSON.stringify(args)}).then((v) => ['ok', v], (e) => ['error', e])`,
    );
  }

  async events(name) {
    const all = await this.main.evaluate('window.e2e.events');
    return all.filter(([event]) => event === name).map(([, payload]) => payload);
  }

  // How many times a profile's view has reported a load.
  async loads(id) {
    return (await this.events('webview-loaded')).filter((p) => p === id).length;
  }

  // The first delivery of the event that passes `test`, past the first `after` deliveries.
  async waitForEvent(name, test, { timeout = 10000, after = 0 } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const found = (await this.events(name)).slice(after).find(test);
      if (found !== undefined) return found;
      if (Date.now() > deadline) throw new Error(`no ${name} event came`);
      await sleep(50);
    }
  }

  // Opens a profile's view for the first time and connects to its page once it has loaded.
  // The front-end hides a view whose page loads while its own overlay is closed, so the view
  // is shown over `rect` again once that has happened.
  async open(id, rect = { x: 0, y: 0, width: 400, height: 300 }) {
    const known = [...this.views.values()].map((view) => view.socketPath);
    const answer = await this.command('show_webview_js_style', { id, ...rect });
    if (answer[0] !== 'ok') throw new Error(`show ${id}: ${answer[1]}`);
    const view = await this.app.page(siteUrl, { except: known });
    await view.waitFor('document.readyState === "complete" && window.site');
    for (const deadline = Date.now() + 10000; (await this.loads(id)) < 2 && Date.now() < deadline; ) {
      await sleep(50);
    }
    await sleep(300);
    const again = await this.command('show_webview_js_style', { id, ...rect });
    if (again[0] !== 'ok') throw new Error(`show ${id} again: ${again[1]}`);
    this.views.set(id, view);
    return view;
  }
}
