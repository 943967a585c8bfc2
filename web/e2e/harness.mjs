// Page-test harness: the built front-end in Debian's Chromium, served from 127.0.0.1, with a fake
// of the shell's page bridge (docs/bridge.md) standing in for the native side.
//
//   const h = await startHarness();                 // once per test file (server + browser)
//   const { page, bridge } = await h.open({ answers: { get_profiles: { result: [p1] } } });
//   await bridge.calls();                           // [{ command, args }, ...] in the order sent,
//                                                   // without shell:event.*; allCalls() has them
//   await bridge.emit('profile-updated', p1);       // to every listener, as the shell would
//   await bridge.answer('update_profile', { error: 'boom' });   // later answers of one command
//   await bridge.answer('show_webview_js_style', { hold: true }); // held until bridge.release(...)
//   logs                                            // [{ type, text }] of the page's console
//   const release = h.server.hold('/styles-….css');    // that file waits until release()
//   await h.close();
//
// An answer is { result }, { error } (the rejection string) or { hold: true }. A command with no
// answer set resolves with null, except get_profiles and get_tags, which answer an empty list.
// Each open() is a fresh browser context: empty local storage, its own bridge. Its options:
// answers, viewport (800 x 600), path (after "/"), wait (false: the page is not loaded yet, so
// the test can goto it itself; true waits until app-root has rendered).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const distDir = process.env.CORVANE_WEB_DIST ?? resolve(here, '../../dist/corvane/browser');

export const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

const contentTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.mp3': 'audio/mpeg',
};

async function isFile(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

// Answers like the program's own scheme: the path, then ".html", then "/index.html", then the
// start page. `hold(path)` keeps the answers for a path back until the function it returns is
// called, to look at the page before that file arrives; `requests` lists every path asked for.
export async function startServer(root = distDir) {
  const requests = [];
  const held = new Map();
  const server = createServer(async (req, res) => {
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '');
    path = path.replace(/^\//, '') || 'index.html';
    requests.push('/' + path);
    let found = null;
    for (const candidate of [path, `${path}.html`, `${path}/index.html`, 'index.html']) {
      const full = join(root, candidate);
      if (full.startsWith(root) && (await isFile(full))) {
        found = full;
        break;
      }
    }
    await held.get('/' + path)?.promise;
    if (!found) {
      res.writeHead(404).end();
      return;
    }
    const body = await readFile(found);
    res.writeHead(200, {
      'content-type': contentTypes[extname(found)] ?? 'application/octet-stream',
      'cache-control': 'no-store',
    });
    res.end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    requests,
    hold(path) {
      let release;
      const promise = new Promise((r) => (release = r));
      held.set(path, { promise });
      return () => {
        held.delete(path);
        release();
      };
    },
    close: () => new Promise((r) => server.close(r)),
  };
}

// Runs in the page before any of its scripts: the shell's object, per docs/bridge.md.
function installFakeBridge(initialAnswers) {
  const callbacks = new Map();
  const listeners = [];
  const answers = { get_profiles: { result: [] }, get_tags: { result: [] }, ...initialAnswers };
  const held = [];
  let nextCallback = 1;
  let nextListener = 1;
  const calls = [];

  function reply(command, args) {
    if (command === 'shell:event.listen') {
      const id = nextListener++;
      listeners.push({ event: args.event, handler: args.handler, id });
      return Promise.resolve(id);
    }
    if (command === 'shell:event.unlisten') {
      const i = listeners.findIndex((l) => l.event === args.event && l.id === args.eventId);
      if (i >= 0) listeners.splice(i, 1);
      return Promise.resolve(null);
    }
    const answer = answers[command] ?? { result: null };
    if (answer.hold) {
      return new Promise((res, rej) => held.push({ command, res, rej }));
    }
    // Copies, so the page never shares an object with the fake's table.
    const clone = (v) => (v === undefined ? null : JSON.parse(JSON.stringify(v)));
    return 'error' in answer ? Promise.reject(String(answer.error)) : Promise.resolve(clone(answer.result));
  }

  Object.defineProperty(window, '__CORVANE__', {
    value: Object.freeze({
      invoke(command, args = {}) {
        calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
        return reply(command, args);
      },
      registerCallback(fn) {
        const id = nextCallback++;
        callbacks.set(id, fn);
        return id;
      },
      unregisterCallback(id) {
        callbacks.delete(id);
      },
      runCallback(id, value) {
        callbacks.get(id)?.(value);
      },
    }),
  });

  window.__fakeBridge = {
    calls: () => calls.filter((c) => !c.command.startsWith('shell:')),
    allCalls: () => calls,
    listeners: () => listeners.map((l) => ({ ...l })),
    callbackCount: () => callbacks.size,
    answer(command, answer) {
      answers[command] = answer;
    },
    emit(event, payload) {
      for (const l of listeners.filter((x) => x.event === event)) {
        window.__CORVANE__.runCallback(l.handler, { event, id: l.id, payload });
      }
    },
    release(command, answer) {
      const i = held.findIndex((h) => h.command === command);
      if (i < 0) throw new Error(`no held call of ${command}`);
      const [h] = held.splice(i, 1);
      if ('error' in answer) h.rej(String(answer.error));
      else h.res(answer.result ?? null);
    },
    heldCount: () => held.length,
  };
}

export async function startHarness({ launch: launchOptions } = {}) {
  const server = await startServer(distDir);
  // Playwright gives the browser a fresh, empty profile folder of its own and removes it after.
  const browser = await chromium.launch({
    executablePath: process.env.CORVANE_CHROMIUM ?? '/usr/bin/chromium',
    args: chromiumArgs,
    ...launchOptions,
  });
  const contexts = [];

  async function open({ answers = {}, viewport = { width: 800, height: 600 }, path = '', wait = true } = {}) {
    const context = await browser.newContext({ viewport });
    contexts.push(context);
    await context.addInitScript(installFakeBridge, answers);
    const page = await context.newPage();
    const logs = [];
    page.on('console', (m) => logs.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => logs.push({ type: 'pageerror', text: String(e) }));
    if (wait) {
      await page.goto(server.url + path);
      await page.waitForFunction(() => document.querySelector('app-root')?.childElementCount > 0);
    }
    const bridge = {
      calls: () => page.evaluate(() => window.__fakeBridge.calls()),
      allCalls: () => page.evaluate(() => window.__fakeBridge.allCalls()),
      listeners: () => page.evaluate(() => window.__fakeBridge.listeners()),
      emit: (event, payload) => page.evaluate(([e, p]) => window.__fakeBridge.emit(e, p), [event, payload]),
      answer: (command, answer) => page.evaluate(([c, a]) => window.__fakeBridge.answer(c, a), [command, answer]),
      release: (command, answer) => page.evaluate(([c, a]) => window.__fakeBridge.release(c, a), [command, answer]),
      heldCount: () => page.evaluate(() => window.__fakeBridge.heldCount()),
    };
    return { page, context, bridge, logs };
  }

  return {
    server,
    browser,
    open,
    async close() {
      for (const c of contexts) await c.close().catch(() => {});
      await browser.close();
      await server.close();
    },
  };
}
