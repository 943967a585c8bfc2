// The views suite's run of the program, for tests that let the front-end open the messaging views
// and then meet their pages one by one.
import { Session as ViewsSession, profile, sleep } from '../views/session.mjs';

export { profile, sleep };

export class Session extends ViewsSession {
  async launch() {
    this.pages = [];
    return super.launch();
  }

  async quit() {
    for (const page of this.pages ?? []) page.close();
    this.pages = [];
    await super.quit();
  }

  // The page of a messaging view not met before, once the site's script has run.
  async sitePage() {
    const page = await this.app.page(this.site.url, { except: [this.main, ...this.pages].map((p) => p.socketPath) });
    this.pages.push(page);
    await page.waitFor('document.readyState === "complete" && window.site');
    return page;
  }
}
