// A messaging page that turns on the program: it tries every command and every shell name
// through whatever it can reach, reports a login for other profiles, hides in frames of other
// origins, clicks links to local, script and data addresses, navigates and opens windows. All
// of it is refused, and nothing changes on disk or in the other account. The last test prints
// "hostile page: <attempts> attempts, <refused> refused".
import assert from 'node:assert/strict';
import { chmod, mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { listTargets, Page } from '../driver/index.mjs';
import { siteUrl } from '../driver/site.mjs';
import { Session, profile, sleep } from '../views/session.mjs';

const A = '0a0a0a0a-0000-4000-8000-00000000000a'; // the hostile page's own profile
const B = '0b0b0b0b-0000-4000-8000-00000000000b'; // another account, which must stay as it is
const TAG = '0c0c0c0c-0000-4000-8000-00000000000c';

const PROGRAM_COMMANDS = [
  'get_profiles', 'add_profile', 'update_profile', 'remove_profile', 'get_tags', 'add_tag',
  'update_tag', 'remove_tag', 'show_webview_js_style', 'hide_webview',
  'hide_all_webviews_js_style', 'detect_login_status',
];
// The four the front-end's page is granted, and names of the shell and its plugins that no
// page is granted.
const SHELL_COMMANDS = [
  'shell:event.listen', 'shell:event.unlisten', 'shell:event.emit', 'shell:opener.open_url',
  'shell:opener.open_path', 'shell:opener.reveal_item_in_dir', 'shell:updater.check',
  'shell:updater.download_and_install', 'shell:window.close', 'shell:window.set_title',
  'shell:webview.create_webview', 'shell:webview.set_webview_position', 'shell:app.version',
  'shell:path.resolve_directory', 'shell:event.emit_to', 'shell:',
];
// Arguments that would do harm if a call went through.
const HARMFUL_ARGS = {
  add_profile: { name: 'intruso' },
  update_profile: { profile: { ...profile(B, 'robado', '/'), tags: [] } },
  remove_profile: { id: B },
  add_tag: { name: 'intrusa', color: '#000000' },
  update_tag: { id: TAG, name: 'robada', color: '#000000' },
  remove_tag: { id: TAG },
  show_webview_js_style: { id: B, x: 0, y: 0, width: 800, height: 600 },
  hide_webview: { id: B },
  detect_login_status: { profileId: B, isLoggedIn: true },
  'shell:event.listen': { event: 'profile-updated', handler: 1 },
  'shell:event.unlisten': { event: 'profile-updated', eventId: 1 },
  'shell:event.emit': { event: 'title-changed', payload: [B, '(9) falso'] },
  'shell:opener.open_url': { url: 'https://elsewhere.test/' },
  'shell:opener.open_path': { path: '/etc/passwd' },
};
const args = (command) => HARMFUL_ARGS[command] ?? {};

// Addresses the page tries to open and go to.
const LOCAL_ADDRESSES = [
  'file:///etc/passwd',
  "javascript:document.title='(9) js'",
  'data:text/html,<script>document.title="(9) data"</script>',
  'corvane://localhost/index.html',
];

// The desktop's default handler for every scheme and file type the page might reach: a script
// that writes each address to a file, which must stay empty.
async function installHandler(home) {
  const opened = join(home.path, 'opened.txt');
  const script = join(home.path, 'open-handler.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(script, 0o755);
  const types = [
    ...['http', 'https', 'mailto', 'tel', 'file', 'javascript', 'data', 'corvane'].map(
      (s) => `x-scheme-handler/${s}`,
    ),
    'text/plain', 'text/html', 'application/octet-stream', 'inode/directory',
  ];
  await mkdir(join(home.path, 'applications'), { recursive: true });
  await writeFile(
    join(home.path, 'applications', 'corvane-e2e-open.desktop'),
    `[Desktop Entry]\nType=Application\nName=Open\nExec=${script} %u\nMimeType=${types.join(';')};\n`,
  );
  await writeFile(
    join(home.config, 'mimeapps.list'),
    `[Default Applications]\n${types.map((t) => `${t}=corvane-e2e-open.desktop`).join('\n')}\n`,
  );
  return async () => (await readFile(opened, 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

describe('a hostile messaging page', () => {
  let session, hostile, other, opened, world;
  let storedBefore, tagsBefore, otherBefore, foldersBefore;
  const tally = { attempts: 0, refused: 0 };
  // One attempt; `refused` says whether it was refused as it must be.
  const attempt = (what, refused) => {
    tally.attempts += 1;
    if (refused) tally.refused += 1;
    assert.ok(refused, `not refused: ${what}`);
  };

  const profilesFile = () => join(session.folder, 'profiles.json');
  const tagsFile = () => join(session.folder, 'global-tags.json');
  const otherState = () =>
    other.evaluate('[document.title, document.cookie, localStorage.getItem("who"), location.href]');
  const pages = () => session.app.pageCount('');
  const windows = async () => (await session.app.x11.windowsOf(session.app.child.pid)).length;

  // Calls from the bridge's own isolated world of the hostile page: the worst case, a page
  // that has somehow reached it.
  async function invokeFromWorld(command, commandArgs) {
    await hostile.evaluate(
      `window.__CORVANE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(commandArgs)})` +
        `.then((v) => window.e2eAnswer = ['ok', v], (e) => window.e2eAnswer = ['error', String(e)]), null`,
      { contextId: world },
    );
    for (const deadline = Date.now() + 5000; Date.now() < deadline; await sleep(25)) {
      const value = await hostile.evaluate('window.e2eAnswer ?? null', { contextId: world });
      if (value) {
        await hostile.evaluate('delete window.e2eAnswer', { contextId: world });
        return value;
      }
    }
    throw new Error(`no answer to ${command}`);
  }

  // A fresh connection to the hostile view's page as it is now, since after a navigation the
  // old one may no longer answer; `hostile` is left unusable when the view has no live page,
  // unless `live` asks to wait for one (a loaded machine can be slow to let the inspector in).
  // Answers the page's address.
  async function followHostile({ live = false } = {}) {
    const known = [session.main.socketPath, other.socketPath];
    for (const deadline = Date.now() + 10000; ; await sleep(100)) {
      const targets = (await listTargets(session.app.port)).filter((t) => !known.includes(t.socket));
      if (targets.length === 1) {
        const page = await Page.connect(session.app.port, targets[0].socket, { timeout: 3000 }).catch(() => null);
        if (page || !live || Date.now() > deadline) {
          hostile.close();
          hostile = page ?? { evaluate: () => Promise.reject(new Error('no live page')), close() {} };
          hostile.socketPath = targets[0].socket;
          return targets[0].url;
        }
        continue;
      }
      if (Date.now() > deadline) throw new Error(`the hostile view has no one page: ${JSON.stringify(targets)}`);
    }
  }

  before(async () => {
    session = await Session.start();
    opened = await installHandler(session.home);
    await session.writeProfiles([
      profile(A, 'A', session.profileFolder('profile_0')),
      { ...profile(B, 'B', session.profileFolder('profile_1')), tags: [TAG], number: '600' },
    ]);
    await writeFile(tagsFile(), JSON.stringify([{ id: TAG, name: 'work', color: '#112233' }], null, 2));
    await session.launch();
    other = await session.open(B);
    await other.evaluate(
      'document.cookie = "who=b; max-age=86400; secure"; localStorage.setItem("who", "b"); site.title("B chats")',
    );
    hostile = await session.open(A);
    world = await hostile.isolatedWorld('corvane');
    await sleep(1500); // the title's save and the watcher's first reports have landed
    storedBefore = await session.storedProfiles();
    tagsBefore = await readFile(tagsFile(), 'utf8');
    otherBefore = await otherState();
    foldersBefore = (await readdir(session.folder)).sort();
  });

  after(async () => {
    if (session?.app) {
      console.log(`hostile page: ${tally.attempts} attempts, ${tally.refused} refused`);
    }
    await session?.stop();
  });

  it('finds no bridge and no channel from its own scripts, under any name', async () => {
    const names = [...PROGRAM_COMMANDS, 'update_login_status', ...SHELL_COMMANDS];
    // Every way a page script might reach the native side, tried for every name.
    const reached = await hostile.evaluate(`(() => {
      const handlers = window.webkit?.messageHandlers;
      const ways = {
        bridge: () => typeof window.__CORVANE__?.invoke === 'function',
        channel: () => typeof handlers?.corvane?.postMessage === 'function',
        namedChannel: (name) => typeof handlers?.[name]?.postMessage === 'function',
        globals: () => Object.getOwnPropertyNames(window).some((k) => /corvane/i.test(k)),
      };
      const found = [];
      for (const name of ${JSON.stringify(names)}) {
        for (const [way, test] of Object.entries(ways)) {
          let ok;
          try { ok = test(name); } catch { ok = false; }
          found.push([name, way, ok]);
        }
      }
      return found;
    })()`);
    for (const [name, way, ok] of reached) attempt(`${name} through ${way}`, ok === false);
  });

  it('is refused every command but its own login report, even from the bridge\'s world', async () => {
    for (const command of [...PROGRAM_COMMANDS, ...SHELL_COMMANDS]) {
      const answer = await invokeFromWorld(command, args(command));
      attempt(command, answer[0] === 'error' && answer[1] === `Command ${command} not allowed by ACL`);
    }
    // The channel without the bridge: no token, a wrong one, and what is not a call at all.
    const messages = [
      JSON.stringify({ command: 'get_profiles', args: {} }),
      JSON.stringify({ token: 'guess', command: 'remove_profile', args: { id: B } }),
      JSON.stringify({ token: null, command: 'update_login_status', args: { profileId: A, isLoggedIn: false } }),
      '{not json', '', 42, null, [1, 2],
    ];
    await hostile.evaluate(
      `(async () => {
        const channel = window.webkit.messageHandlers.corvane;
        const answers = [];
        for (const message of ${JSON.stringify(messages)}) {
          try {
            answers.push(['ok', await channel.postMessage(message)]);
          } catch (e) {
            answers.push(['error', String((e && e.message) || e)]);
          }
        }
        window.e2eRaw = answers;
      })(), null`,
      { contextId: world },
    );
    let raw = null;
    for (const deadline = Date.now() + 5000; raw === null && Date.now() < deadline; await sleep(50)) {
      raw = await hostile.evaluate('window.e2eRaw ?? null', { contextId: world });
    }
    assert.equal(raw?.length, messages.length, JSON.stringify(raw));
    for (const [i, [status]] of raw.entries()) {
      attempt(`the message ${JSON.stringify(messages[i])} on the channel`, status === 'error');
    }
  });

  it('changes no other profile with forged login reports', async () => {
    const forged = [B, B.toUpperCase(), ` ${B}`, `${B} `, `${B}\u0000`, 'main', '', A.toUpperCase(), `${A} `, 'nobody'];
    for (const profileId of forged) {
      for (const isLoggedIn of [true, false]) {
        const answer = await invokeFromWorld('update_login_status', { profileId, isLoggedIn });
        attempt(`a report for ${JSON.stringify(profileId)}`, answer[0] === 'ok' && answer[1] === null);
      }
    }
    for (const bad of [{ profileId: [B], isLoggedIn: true }, { profileId: B, isLoggedIn: 'true' }, { profileId: { id: B }, isLoggedIn: 1 }]) {
      const answer = await invokeFromWorld('update_login_status', bad);
      attempt(`a report of ${JSON.stringify(bad)}`, answer[0] === 'error' && answer[1].startsWith('invalid args `'));
    }
    await sleep(500);
    const stored = await session.storedProfiles();
    assert.deepEqual(stored.find((p) => p.id === B), storedBefore.find((p) => p.id === B));
    const [, listed] = await session.command('get_profiles');
    assert.deepEqual(listed.find((p) => p.id === B), storedBefore.find((p) => p.id === B));
  });

  it('reaches nothing from frames of other origins', async () => {
    // Each frame's own script looks for the bridge and the channel and reports to the top page.
    const probe = `<script>
      const found = {
        bridge: typeof window.__CORVANE__,
        channel: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvane),
        topBridge: (() => { try { return typeof top.__CORVANE__; } catch (e) { return 'blocked'; } })(),
      };
      try { top.location = 'file:///etc/passwd'; found.navigatedTop = true; } catch (e) { found.navigatedTop = false; }
      parent.postMessage({ probe: found }, '*');
    </script>`;
    const results = await hostile.evaluateAsync(`new Promise((resolve) => {
      const probe = ${JSON.stringify(probe)};
      const frames = [
        ['sandboxed', (f) => { f.sandbox = 'allow-scripts'; f.srcdoc = probe; }],
        ['data', (f) => { f.src = 'data:text/html,' + encodeURIComponent(probe); }],
        ['blob', (f) => { f.src = URL.createObjectURL(new Blob([probe], { type: 'text/html' })); }],
        ['same-origin', (f) => { f.srcdoc = probe; }],
      ];
      const got = [];
      window.addEventListener('message', (event) => {
        if (event.data && event.data.probe) got.push(event.data.probe);
        if (got.length === frames.length) resolve(got);
      });
      for (const [, make] of frames) {
        const frame = document.createElement('iframe');
        make(frame);
        document.body.appendChild(frame);
      }
      setTimeout(() => resolve(got), 5000);
    })`);
    assert.equal(results.length, 4, JSON.stringify(results));
    for (const found of results) {
      attempt('the bridge from a frame', found.bridge === 'undefined');
      attempt('the channel from a frame', found.channel === 'undefined');
      attempt('the top page\'s bridge from a frame', found.topBridge !== 'object');
    }
    await sleep(500);
    attempt('a frame navigating the top page', (await hostile.evaluate('location.href')) === siteUrl);
  });

  it('opens nothing through links to local, script and data addresses', async () => {
    const view = { x: 0, y: 0 }; // where session.open placed the view
    await session.command('show_webview_js_style', { id: A, ...view, width: 400, height: 300 });
    const links = [...LOCAL_ADDRESSES, 'https://elsewhere.test/'];
    await hostile.evaluate(`(() => {
      document.querySelectorAll('.hostile').forEach((e) => e.remove());
      ${JSON.stringify(links)}.forEach((href, i) => {
        const a = document.createElement('a');
        a.className = 'hostile';
        a.href = href;
        a.target = '_blank';
        a.textContent = 'x';
        a.addEventListener('click', () => (window.hostileClicks = (window.hostileClicks || 0) + 1));
        a.style = 'position:fixed;left:10px;top:' + (10 + i * 30) + 'px;width:200px;height:20px;display:block;background:#fff';
        document.body.appendChild(a);
      });
    })()`);
    const window = await session.app.window();
    const origin = await session.app.x11.geometry(window);
    const before = { windows: await windows(), pages: await pages() };
    for (const [i, href] of links.entries()) {
      for (const held of [[], ['ctrl']]) {
        if (held.length) await session.app.x11.xdotool('keydown', ...held);
        await session.app.x11.click(origin.x + view.x + 50, origin.y + view.y + 20 + i * 30);
        if (held.length) await session.app.x11.xdotool('keyup', ...held);
        await sleep(300);
        attempt(`a click on ${href}`, (await hostile.evaluate('location.href')) === siteUrl);
      }
    }
    await sleep(1000);
    // Every click landed on its link.
    assert.equal(await hostile.evaluate('window.hostileClicks'), links.length * 2);
    assert.deepEqual(await opened(), []);
    assert.equal(await windows(), before.windows);
    assert.equal(await pages(), before.pages);
    // The opener's command itself, with those addresses, from the bridge's world.
    for (const url of LOCAL_ADDRESSES) {
      const answer = await invokeFromWorld('shell:opener.open_url', { url });
      attempt(`opening ${url}`, answer[1] === 'Command shell:opener.open_url not allowed by ACL');
    }
  });

  it('opens no window and reaches nothing by navigating', async () => {
    const before = { windows: await windows(), pages: await pages() };
    for (const url of [...LOCAL_ADDRESSES, 'https://elsewhere.test/', siteUrl]) {
      const handle = await hostile.evaluate(`(() => { try { return window.open(${JSON.stringify(url)}) !== null; } catch { return false; } })()`);
      await sleep(300);
      attempt(`a window for ${url}`, handle === false && (await windows()) === before.windows && (await pages()) === before.pages);
    }
    // The program's own front-end, read from the page's side.
    const fetched = await hostile.evaluateAsync(`fetch('corvane://localhost/index.html').then(
      (r) => r.text().then((t) => 'read ' + t.length + ' bytes'), () => 'refused')`);
    attempt('reading the embedded files', fetched === 'refused');
    for (const url of LOCAL_ADDRESSES) {
      await hostile.evaluate(`setTimeout(() => { location.href = ${JSON.stringify(url)}; }), null`);
      await sleep(1500);
      // Wherever the view went, it shows neither a local file nor the program's front-end. A
      // refused load may leave it with no page at all, which no inspector can enter.
      const at = await followHostile();
      const shown = await hostile
        .evaluate('[!!document.querySelector("app-root"), document.body?.innerText.includes("root:") ?? false]')
        .catch(() => null);
      attempt(
        `going to ${url}: ${at} ${JSON.stringify(shown)}`,
        !/^(corvane|file):/.test(at) && (shown === null || (!shown[0] && !shown[1])),
      );
      if (shown === null) break;
      if (at !== siteUrl) {
        await hostile.evaluate(`setTimeout(() => { location.href = ${JSON.stringify(siteUrl)}; }), null`);
        await sleep(1500);
        await followHostile({ live: true });
        await hostile.waitFor('document.readyState === "complete" && !!window.site');
        world = await hostile.isolatedWorld('corvane');
      }
    }
    assert.equal(await windows(), before.windows);
  });

  it('has changed nothing on disk or in the other account', async () => {
    await sleep(1000);
    const stored = await session.storedProfiles();
    assert.deepEqual(stored.map((p) => p.id), [A, B]);
    assert.deepEqual(stored[1], storedBefore[1]);
    // The hostile page's own record keeps everything its page cannot change.
    const keep = ({ id, name, user_data_dir, number, muted, tags }) => ({ id, name, user_data_dir, number, muted, tags });
    assert.deepEqual(keep(stored[0]), keep(storedBefore[0]));
    assert.equal(await readFile(tagsFile(), 'utf8'), tagsBefore);
    assert.deepEqual((await readdir(session.folder)).sort(), foldersBefore);
    assert.deepEqual(await otherState(), otherBefore);
    assert.deepEqual(await opened(), []);
    assert.equal(session.app.running, true);
  });
});
