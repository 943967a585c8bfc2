// Commands sent from the front-end's page through the real bridge: answers in the records'
// compact form, the argument errors, the names that are not found or not allowed, and frames
// that are not the page.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

const profiles = [
  {
    id: '5b0f4a4e-8c1d-4f53-9a57-0d8f3e2b6c11',
    name: 'Trabajo "Ñ"',
    user_data_dir: '/data/one',
    unread: true,
    is_logged_in: false,
    number: null,
    muted: false,
    tags: ['t1'],
    last_notification_date: '2024-05-01T10:00:00+02:00',
  },
  {
    id: 'c3d2e1f0-1111-4222-8333-444455556666',
    name: 'Casa',
    user_data_dir: '/data/two',
    unread: false,
    is_logged_in: true,
    number: '600000000',
    muted: true,
    tags: [],
    last_notification_date: null,
  },
];
const tags = [{ id: 't1', name: 'Trabajo', color: '#ff0000' }];

describe('commands from the front-end page', () => {
  let display, home, app, page, folder;

  // Resolves with ['ok', value] or ['error', typeof error, error].
  const send = (command, args = '{}') =>
    page.evaluateAsync(
      `window.__CORVANE__.invoke(${JSON.stringify(command)}, ${args}).then((v) => ['ok', v], (e) => ['error', typeof e, e])`,
    );
  const error = (text) => ['error', 'string', text];

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    folder = join(home.path, 'com.corvane');
    await mkdir(folder, { recursive: true });
    await writeFile(join(folder, 'profiles.json'), JSON.stringify(profiles, null, 2));
    await writeFile(join(folder, 'global-tags.json'), JSON.stringify(tags, null, 2));
    app = await App.launch({ display, home });
    page = await app.page();
    await page.waitFor('document.readyState === "complete"');
  });

  after(async () => {
    page?.close();
    await app?.kill();
    await home?.remove();
    await display?.stop();
  });

  it('answers the stored lists with every key in field order', async () => {
    assert.deepEqual(await send('get_profiles'), ['ok', profiles]);
    assert.deepEqual(await send('get_tags'), ['ok', tags]);
    const keys = await page.evaluateAsync(
      `window.__CORVANE__.invoke('get_profiles').then((list) => Object.keys(list[0]))`,
    );
    assert.deepEqual(keys, Object.keys(profiles[0]));
  });

  it('runs a command that changes the list and answers the whole new list', async () => {
    const [status, list] = await send('add_profile', '{ name: "Nueva", number: "" }');
    assert.equal(status, 'ok');
    assert.deepEqual(list.slice(0, 2), profiles);
    assert.deepEqual([list[2].name, list[2].number], ['Nueva', '']);
    const stored = JSON.parse(await readFile(join(folder, 'profiles.json'), 'utf8'));
    assert.deepEqual(stored, list);
  });

  it('rejects with the plain text of the argument error, before the body runs', async () => {
    const cases = [
      ['add_tag', '{}', 'invalid args `name` for command `add_tag`: command add_tag missing required key name'],
      [
        'add_profile',
        '{ name: "A", number: 5 }',
        'invalid args `number` for command `add_profile`: invalid type: integer `5`, expected a string or null',
      ],
      [
        'show_webview_js_style',
        '{ id: "x", x: "16", y: 0, width: 1, height: 1 }',
        'invalid args `x` for command `show_webview_js_style`: invalid type: string "16", expected a number',
      ],
      [
        'show_webview_js_style',
        '{ id: "x", x: NaN, y: 0, width: 1, height: 1 }',
        'invalid args `x` for command `show_webview_js_style`: invalid type: null, expected a number',
      ],
      [
        'update_login_status',
        '{ profileId: "p", isLoggedIn: 1 }',
        'invalid args `isLoggedIn` for command `update_login_status`: invalid type: integer `1`, expected a boolean',
      ],
      [
        'remove_tag',
        'new Uint8Array([1, 2, 3])',
        'invalid args `id` for command `remove_tag`: command remove_tag expected a value for key id but the IPC call used a bytes payload',
      ],
      [
        'add_tag',
        'new ArrayBuffer(4)',
        'invalid args `name` for command `add_tag`: command add_tag expected a value for key name but the IPC call used a bytes payload',
      ],
      [
        'shell:event.listen',
        '{ event: "x", handler: "1" }',
        'invalid args `handler` for command `shell:event.listen`: invalid type: string "1", expected an unsigned integer',
      ],
    ];
    for (const [command, args, text] of cases) {
      assert.deepEqual(await send(command, args), error(text), command);
    }
    const stored = JSON.parse(await readFile(join(folder, 'global-tags.json'), 'utf8'));
    assert.deepEqual(stored, tags);
  });

  it('rejects a name that no command has, and a shell command the page is not granted', async () => {
    for (const name of ['get_profile_user_data_dir', 'Get_profiles', 'get_profiles ']) {
      assert.deepEqual(await send(name), error(`Command ${name} not found`));
    }
    for (const name of ['shell:window.maximize', 'shell:opener.open_path', 'shell:event.listen_all']) {
      assert.deepEqual(await send(name), error(`Command ${name} not allowed by ACL`));
    }
  });

  it('runs the asynchronous commands on the runtime', async () => {
    assert.deepEqual(await send('detect_login_status', '{ profileId: "abc", isLoggedIn: true }'), ['ok', null]);
    const deadline = Date.now() + 5000;
    while (!app.stdout.split('\n').includes('abc: true') && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok(app.stdout.split('\n').includes('abc: true'), app.stdout);
    // The front-end's page may report for any profile; an id that no profile has changes nothing.
    assert.deepEqual(await send('update_login_status', '{ profileId: "none", isLoggedIn: true }'), ['ok', null]);
  });

  it('gives the bridge to the top frame only, and no frame speaks for the page', async () => {
    // A frame of the page's own origin gets no bridge of its own.
    const inFrame = await page.evaluateAsync(`new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>frame</p>';
      frame.onload = () => { resolve(typeof frame.contentWindow.__CORVANE__); frame.remove(); };
      document.body.appendChild(frame);
    })`);
    assert.equal(inFrame, 'undefined');
    // A frame of another origin reaches the message channel itself, and is refused.
    const forged = await page.evaluateAsync(`new Promise((resolve) => {
      const frame = document.createElement('iframe');
      const message = JSON.stringify({ token: 'guess', command: 'get_profiles', args: {} });
      frame.src = 'data:text/html,' + encodeURIComponent('<script>window.webkit.messageHandlers.corvane.postMessage(' +
        JSON.stringify(message) + ').then((v) => parent.postMessage("answered " + v, "*"), (e) => parent.postMessage(String(e.message), "*"))<' + '/script>');
      window.addEventListener('message', (event) => { resolve(event.data); frame.remove(); }, { once: true });
      document.body.appendChild(frame);
    })`);
    assert.equal(forged, 'Command get_profiles not allowed by ACL');
  });
});
