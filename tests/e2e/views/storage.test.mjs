// Each profile's browser data in its own folder: cookies and local storage kept apart and kept
// from one start to the next; a removed profile's view closed and its folder gone for good, also
// when the removal lands during the view's first show, or the program ends before the engine
// has let go of the folder.
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Session, profile, sleep } from './session.mjs';

const A = '0a0a0a0a-0000-4000-8000-00000000000a';
const B = '0b0b0b0b-0000-4000-8000-00000000000b';
const exists = (path) => access(path).then(() => true, () => false);

describe('browser data of the messaging views', () => {
  let session;
  const seen = (page) => page.evaluate('[document.cookie, localStorage.getItem("who")]');

  before(async () => {
    session = await Session.start();
    await session.writeProfiles([
      profile(A, 'A', session.profileFolder('profile_0')),
      profile(B, 'B', session.profileFolder('profile_1')),
    ]);
  });

  after(async () => {
    await session?.stop();
  });

  it('keeps two profiles\' cookies and local storage apart, and across a restart', async () => {
    await session.launch();
    for (const [id, who] of [[A, 'a'], [B, 'b']]) {
      const page = await session.open(id);
      await page.evaluate(`document.cookie = "who=${who}; max-age=86400; secure"; localStorage.setItem("who", "${who}")`);
    }
    assert.deepEqual(await seen(session.views.get(A)), ['who=a', 'a']);
    assert.deepEqual(await seen(session.views.get(B)), ['who=b', 'b']);
    assert.ok(await exists(join(session.profileFolder('profile_0'), 'data', 'cookies.sqlite')));
    // Local storage reaches its file a moment after it is set.
    await sleep(1500);
    session.main.close();
    const ended = await session.app.close();
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);

    await session.launch();
    for (const [id, who] of [[A, 'a'], [B, 'b']]) {
      assert.deepEqual(await seen(await session.open(id)), [`who=${who}`, who], id);
    }
  });

  it('closes a removed profile\'s view and deletes its folder for good', async () => {
    const folder = session.profileFolder('profile_0');
    assert.ok(await exists(folder));
    const [status, list] = await session.command('remove_profile', { id: A });
    assert.equal(status, 'ok');
    assert.deepEqual(list.map((p) => p.id), [B]);
    for (const deadline = Date.now() + 10000; await exists(folder); await sleep(100)) {
      assert.ok(Date.now() < deadline, 'the folder is still there');
    }
    assert.equal(await session.app.pageCount(session.site.url), 1);
    // The engine writes nothing back once it has let go of the folder.
    await sleep(3000);
    assert.equal(await exists(folder), false);
    assert.ok(!session.app.stderr.includes('Failed to delete directory'), session.app.stderr);
    // The other profile's view goes on.
    assert.deepEqual(await seen(session.views.get(B)), ['who=b', 'b']);
  });

  it('undoes a first show that a removal overtakes, with every engine object ending on the main thread', async () => {
    const [added, list] = await session.command('add_profile', { name: 'C' });
    assert.equal(added, 'ok');
    const c = list.at(-1);
    // The show holds the new view across its 100 ms wait on a worker thread; the removal
    // comes meanwhile and closes the view, so that the show lets go of it last, on that thread.
    const [show, removal] = await session.main.evaluateAsync(`(() => {
      const answer = (p) => p.then((v) => ['ok', v], (e) => ['error', e]);
      const bridge = window.__CORVANE__;
      const id = ${JSON.stringify(c.id)};
      return Promise.all([
        answer(bridge.invoke('show_webview_js_style', { id, x: 0, y: 0, width: 400, height: 300 })),
        new Promise((resolve) => setTimeout(resolve, 40)).then(() => answer(bridge.invoke('remove_profile', { id }))),
      ]);
    })()`).catch((error) => {
      throw new Error(`${error.message}\n${session.app.stderr}`);
    });
    // On a slow machine the removal may come only after the show has ended; then it closes the
    // view itself, and the rest holds all the same.
    assert.ok(
      ['error:Profile not found', 'ok:null'].includes(`${show[0]}:${show[1]}`),
      JSON.stringify(show),
    );
    assert.equal(removal[0], 'ok');
    assert.deepEqual(removal[1].map((p) => p.id), [B]);
    for (const deadline = Date.now() + 10000; await exists(c.user_data_dir); await sleep(100)) {
      assert.ok(Date.now() < deadline, 'the folder is still there');
    }
    await sleep(1000);
    assert.ok(session.app.running, session.app.stderr);
    assert.ok(!session.app.stderr.includes('off the main thread'), session.app.stderr);
    assert.equal(await session.app.pageCount(session.site.url), 1);
    assert.equal(await exists(c.user_data_dir), false);
    assert.deepEqual((await session.storedProfiles()).map((p) => p.id), [B]);
  });

  // Adds a profile, opens its view and removes it: its folder now waits for the engine.
  async function removeOpened(name) {
    const [, list] = await session.command('add_profile', { name });
    const removed = list.at(-1);
    (await session.open(removed.id)).close();
    session.views.delete(removed.id);
    assert.ok(await exists(removed.user_data_dir));
    const [status, after] = await session.command('remove_profile', { id: removed.id });
    assert.equal(status, 'ok');
    assert.deepEqual(after.map((p) => p.id), [B]);
    return removed;
  }

  it('deletes a removed profile\'s folder before it ends, when the window closes first', async () => {
    const removed = await removeOpened('D');
    for (const view of session.views.values()) view.close();
    session.views.clear();
    session.main.close();
    const ended = await session.app.close();
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
    assert.equal(await exists(removed.user_data_dir), false);
    assert.ok(!ended.stderr.includes('Failed to delete directory'), ended.stderr);
    assert.ok(await exists(join(session.profileFolder('profile_1'), 'data', 'cookies.sqlite')));
  });

  it('deletes at the next start a removed profile\'s folder that a killed run left', async () => {
    await session.launch();
    const removed = await removeOpened('E');
    session.app.child.kill('SIGKILL');
    await session.app.exited;
    for (const view of session.views.values()) view.close();
    session.main.close();
    assert.ok(await exists(removed.user_data_dir));

    await session.launch();
    assert.equal(await exists(removed.user_data_dir), false);
    assert.deepEqual((await session.storedProfiles()).map((p) => p.id), [B]);
    // The listed profile's folder is not touched.
    assert.deepEqual(await seen(await session.open(B)), ['who=b', 'b']);
  });
});
