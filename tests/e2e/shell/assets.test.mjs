// The front-end served from the table compiled into the program: every embedded file byte for
// byte with its content type, the request fallbacks, and the page's origin.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { extname } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

// What the build embedded: [{ path, size, sha256 }].
const manifest = process.env.CORVANE_EMBEDDED;

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.mp3': 'audio/mpeg',
};

// What the page gets for a request path: status, content type and the SHA-256 of the body.
const fetchInPage = (page, path) =>
  page.evaluateAsync(`(async () => {
    const response = await fetch(${JSON.stringify(path)});
    const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
    const hex = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    return { status: response.status, type: response.headers.get('content-type'), sha256: hex };
  })()`);

describe('the embedded front-end', () => {
  let display, home, app, page;
  const files = new Map(); // "/path" -> { sha256, type }

  before(async () => {
    for (const file of JSON.parse(await readFile(manifest, 'utf8'))) {
      files.set(file.path, { sha256: file.sha256, type: types[extname(file.path)] });
    }
    display = await startDisplay();
    home = await dataHome();
    app = await App.launch({ display, home });
    page = await app.page();
    await page.waitFor('document.readyState === "complete"');
  });

  after(async () => {
    try {
      page?.close();
      await app?.kill();
      await home?.remove();
    } finally {
      await display?.stop();
    }
  });

  it('is served at the same plain origin every time, as a secure context', async () => {
    assert.deepEqual(await page.evaluate('[location.origin, location.protocol, isSecureContext]'), [
      'corvane://localhost',
      'corvane:',
      true,
    ]);
  });

  it('runs its module scripts and applies its stylesheet', async () => {
    // Module scripts run only when served with a script type.
    await page.waitFor('document.querySelector("app-root").childElementCount > 0');
    await page.waitFor('[...document.styleSheets].some((s) => /styles-.*\\.css$/.test(s.href))');
    assert.equal(
      await page.evaluate('getComputedStyle(document.body).backgroundColor'),
      'rgb(17, 23, 20)',
    );
  });

  it('answers every embedded file byte for byte with its content type', async () => {
    assert.ok(files.has('/index.html'));
    for (const [path, file] of files) {
      const answer = await fetchInPage(page, path);
      assert.equal(answer.status, 200, path);
      assert.equal(answer.sha256, file.sha256, path);
      if (file.type) assert.equal(answer.type, file.type, path);
    }
    const extensions = new Set([...files.keys()].map((p) => extname(p)));
    for (const extension of Object.keys(types)) assert.ok(extensions.has(extension), extension);
  });

  it('falls back the way the request rules say', async () => {
    const script = [...files.keys()].find((p) => /^\/main-.*\.js$/.test(p));
    const index = files.get('/index.html');
    const cases = [
      ['/', '/index.html'],
      ['/index.html/', '/index.html'], // one trailing slash is dropped
      [`${script}/`, script],
      [`/%${script.charCodeAt(1).toString(16)}${script.slice(2)}`, script], // percent-escapes
      ['/index', '/index.html'], // with ".html"
      ['/assets', '/index.html'], // neither itself, ".html" nor "/index.html": the start page
      ['/no/such/file.js', '/index.html'],
      ['/%FF%FE', '/index.html'], // not UTF-8: replacement characters, then not found
    ];
    for (const [request, served] of cases) {
      const answer = await fetchInPage(page, request);
      const expected = served === '/index.html' ? index : files.get(served);
      assert.deepEqual(
        [answer.status, answer.sha256, answer.type],
        [200, expected.sha256, expected.type],
        `${request} should answer ${served}`,
      );
    }
  });
});
