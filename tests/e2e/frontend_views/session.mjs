// One run of the program built for the test site with stored profiles and the front-end's page
// connected, recording the "webview-loaded" events that page receives.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { App, dataHome, startDisplay } from '../driver/index.mjs';
import { startSite } from '../driver/site.mjs';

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

const recorder = `(async () => {
  window.e2e = { loaded: [] };
  const bridge = window.__CORVANE__;
  const handler = bridge.registerCallback(({ payload }) => window.e2e.loaded.push(payload));
  await bridge.invoke('shell:event.listen', { event: 'webview-loaded', handler });
})()`;

export class Session {
  static async start() {
    const session = new Session();
    session.pages = [];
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

  async launch() {
    this.app = await App.launch({ display: this.display, home: this.home });
    this.main = await this.app.page();
    this.pages.push(this.main);
    await this.main.waitFor('document.readyState === "complete" && window.__CORVANE__');
    await this.main.evaluateAsync(recorder);
  }

  // The page of a messaging view not met before, once the site's script has run.
  async sitePage() {
    const page = await this.app.page(this.site.url, { except: this.pages.map((p) => p.socketPath) });
    this.pages.push(page);
    await page.waitFor('document.readyState === "complete" && window.site');
    return page;
  }

  async loads(id) {
    return (await this.main.evaluate('window.e2e.loaded')).filter((p) => p === id).length;
  }

  async stop() {
    try {
      for (const page of this.pages ?? []) page.close();
      await this.app?.kill();
    } finally {
      await this.home?.remove();
      await this.site?.stop();
      await this.display?.stop();
    }
  }
}
