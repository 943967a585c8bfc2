// The link opener: its page script takes the clicks its rules name, and the address reaches the
// desktop's default handler through GIO. The test's own folders name that handler: a script
// that writes each address it is given to a file, and the launcher's ids it was started with to
// another. The program's own launcher's ids are not the handler's.
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// XDG_DATA_HOME/applications holds the handler, XDG_CONFIG_HOME/mimeapps.list makes it the
// default for the four schemes.
async function installHandler(home) {
  const opened = join(home.path, 'opened.txt');
  const ids = join(home.path, 'handler-ids.txt');
  const script = join(home.path, 'open-handler.sh');
  await writeFile(
    script,
    `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n` +
      `printf '%s %s\\n' "\${DESKTOP_STARTUP_ID-unset}" "\${XDG_ACTIVATION_TOKEN-unset}" >> '${ids}'\n`,
  );
  await chmod(script, 0o755);
  const schemes = ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}`);
  await mkdir(join(home.path, 'applications'), { recursive: true });
  await writeFile(
    join(home.path, 'applications', 'corvane-e2e-open.desktop'),
    `[Desktop Entry]\nType=Application\nName=Open\nExec=${script} %u\nMimeType=${schemes.join(';')};\n`,
  );
  await writeFile(
    join(home.config, 'mimeapps.list'),
    `[Default Applications]\n${schemes.map((s) => `${s}=corvane-e2e-open.desktop`).join('\n')}\n`,
  );
  const lines = async (file) => (await readFile(file, 'utf8').catch(() => '')).split('\n').filter(Boolean);
  const read = () => lines(opened);
  read.ids = () => lines(ids);
  return read;
}

async function waitForOpened(opened, expected, { timeout = 10000 } = {}) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const got = await opened();
    if (expected.every((url) => got.includes(url))) break;
    await sleep(100);
  }
  await sleep(500); // anything that should not have opened has had its chance
  return opened();
}

describe('the link opener', () => {
  let display, home, app, page, opened;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    opened = await installHandler(home);
    // Started as a launcher that does startup notification starts it.
    const env = { DESKTOP_STARTUP_ID: 'launcher-1_TIME1', XDG_ACTIVATION_TOKEN: 'token-1' };
    app = await App.launch({ display, home, env });
    page = await app.page();
    await page.waitFor('document.readyState === "complete" && document.querySelector("app-root")');
  });

  after(async () => {
    page?.close();
    await app?.kill();
    await home?.remove();
    await display?.stop();
  });

  it('takes a real click on a link that opens a new window and hands it to the default handler', async () => {
    const url = 'https://example.test/clicked?q=1';
    const address = await page.evaluate('location.href');
    await page.evaluate(`(() => {
      const link = document.createElement('a');
      link.id = 'e2e-link';
      link.href = ${JSON.stringify(url)};
      link.target = '_blank';
      link.textContent = 'open';
      link.style.cssText = 'position:fixed;left:0;top:0;width:120px;height:60px;z-index:99999;background:#fff';
      document.body.appendChild(link);
    })()`);
    const window = await app.window();
    const { x, y } = await app.x11.geometry(window);
    await app.x11.click(x + 30, y + 30);
    assert.deepEqual(await waitForOpened(opened, [url]), [url]);
    assert.deepEqual(await opened.ids(), ['unset unset']);
    assert.equal(await page.evaluate('location.href'), address);
    await page.evaluate('document.getElementById("e2e-link").remove()');
  });

  it('follows its rules for which clicks it takes', async () => {
    const before = await opened();
    const cases = [
      { url: 'https://example.test/blank', target: '_blank', taken: true },
      { url: 'https://example.test/ctrl', init: { ctrlKey: true }, taken: true },
      { url: 'https://example.test/shift', init: { shiftKey: true }, taken: true },
      { url: 'http://example.test/plain-http', target: '_BLANK', taken: true },
      { url: 'mailto:someone@example.test', target: '_blank', taken: true },
      { url: 'tel:+34600000000', init: { ctrlKey: true }, taken: true },
      { url: 'https://example.test/inner', target: '_blank', inner: true, taken: true },
      { url: 'https://example.test/no-target', taken: false },
      { url: 'https://example.test/meta', target: '_blank', init: { metaKey: true }, taken: false },
      { url: 'https://example.test/alt', target: '_blank', init: { altKey: true }, taken: false },
      { url: 'https://example.test/middle', target: '_blank', init: { button: 1 }, taken: false },
      { url: 'https://example.test/cancelled', target: '_blank', cancelled: true, taken: false },
      { url: 'ftp://example.test/file', target: '_blank', taken: false },
      { url: 'corvane://localhost/same-origin', target: '_blank', taken: false },
    ];
    // A listener that runs after the opener's keeps the page from following the links the
    // opener leaves alone.
    await page.evaluate(`(() => {
      window.addEventListener('click', (event) => event.preventDefault());
      for (const c of ${JSON.stringify(cases)}) {
        const link = document.createElement('a');
        link.href = c.url;
        if (c.target) link.target = c.target;
        const inner = document.createElement('span');
        link.appendChild(inner);
        if (c.cancelled) link.addEventListener('click', (event) => event.preventDefault());
        document.body.appendChild(link);
        const init = { bubbles: true, cancelable: true, button: 0, ...(c.init || {}) };
        (c.inner ? inner : link).dispatchEvent(new MouseEvent('click', init));
        link.remove();
      }
    })()`);
    const expected = cases.filter((c) => c.taken).map((c) => c.url);
    const got = (await waitForOpened(opened, expected)).slice(before.length);
    assert.deepEqual([...got].sort(), [...expected].sort());
  });

  it('refuses an address outside its scope', async () => {
    const error = await page.evaluateAsync(
      `window.__CORVANE__.invoke('shell:opener.open_url', { url: 'file:///etc/passwd' }).then(() => 'opened', (e) => e)`,
    );
    assert.equal(error, 'Not allowed to open url file:///etc/passwd');
  });
});
