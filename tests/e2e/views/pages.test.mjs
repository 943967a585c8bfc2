// What the messaging pages tell the front-end: page loads, titles (unread and the time of the
// last notification) and the login state that the watcher reads from local storage; and what the
// site's own scripts can reach: not the bridge, which lives in an isolated script world where a
// report for another profile changes nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Session, profile, sleep } from './session.mjs';

const A = '0a0a0a0a-0000-4000-8000-00000000000a';
const B = '0b0b0b0b-0000-4000-8000-00000000000b';
const RFC3339 = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$/;

describe('messaging pages', () => {
  let session, page;
  const stored = async (id) => (await session.storedProfiles()).find((p) => p.id === id);

  before(async () => {
    session = await Session.start();
    await session.writeProfiles([
      profile(A, 'A', session.profileFolder('profile_0')),
      profile(B, 'B', session.profileFolder('profile_1')),
    ]);
    await session.launch();
    page = await session.open(A);
  });

  after(async () => {
    await session?.stop();
  });

  it('tells each load of the service page twice, with the profile id', async () => {
    assert.deepEqual(await session.events('webview-loaded'), [A, A]);
    await page.evaluate('location.reload()');
    await session.waitForEvent('webview-loaded', () => true, { after: 3 });
    await sleep(500);
    assert.deepEqual(await session.events('webview-loaded'), [A, A, A, A]);
    await page.waitFor('document.readyState === "complete" && window.site');
  });

  it('follows the title: unread and the time of the last notification', async () => {
    const before = Date.now();
    await page.evaluate('site.title("(3) Chats")');
    await session.waitForEvent('title-changed', ([id, t]) => id === A && t === '(3) Chats');
    const unread = (await session.events('profile-updated')).findLast((p) => p.id === A);
    assert.equal(unread.unread, true);
    assert.match(unread.last_notification_date, RFC3339);
    assert.ok(Math.abs(Date.parse(unread.last_notification_date) - before) < 5000);
    assert.deepEqual(await stored(A), unread);

    await page.evaluate('site.title("Chats")');
    await session.waitForEvent('title-changed', ([id, t]) => id === A && t === 'Chats');
    const read = (await session.events('profile-updated')).findLast((p) => p.id === A);
    assert.equal(read.unread, false);
    assert.equal(read.last_notification_date, unread.last_notification_date);
    assert.deepEqual(await stored(A), read);
  });

  it('follows the login state in local storage within one watcher pass', async () => {
    // A pass is 1 s and 250 ms for each of the two profiles; the title stays as it is, so only
    // the watcher asks.
    const pass = 1000 + 2 * 250;
    for (const [action, expected] of [['login', true], ['logout', false]]) {
      const count = (await session.events('profile-updated')).length;
      const started = Date.now();
      await page.evaluate(`site.${action}()`);
      const update = await session.waitForEvent(
        'profile-updated',
        (p) => p.id === A && p.is_logged_in === expected,
        { timeout: pass + 2000, after: count },
      );
      assert.ok(Date.now() - started < pass + 1000, `${action} took ${Date.now() - started} ms`);
      assert.equal((await session.events('profile-updated')).length, count + 1);
      assert.equal((await stored(A)).is_logged_in, expected, action);
      assert.equal(update.is_logged_in, expected);
    }
  });

  it('keeps the bridge out of reach of the page\'s own scripts', async () => {
    // As the page's script found it while loading, and as any of its scripts finds it now.
    assert.deepEqual(await page.evaluate('[site.bridge, site.channel]'), ['undefined', 'undefined']);
    assert.deepEqual(
      await page.evaluate(
        '[typeof window.__CORVANE__, typeof window.webkit?.messageHandlers?.corvane, Object.keys(window).filter((k) => /corvane/i.test(k))]',
      ),
      ['undefined', 'undefined', []],
    );
  });

  it('applies a report from the isolated world only for the view\'s own profile', async () => {
    const world = await page.isolatedWorld('corvane');
    const invoke = (command, args) =>
      page.evaluate(
        `window.__CORVANE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}).then((v) => window.e2eAnswer = ['ok', v], (e) => window.e2eAnswer = ['error', e]), null`,
        { contextId: world },
      );
    const answer = async () => {
      for (const deadline = Date.now() + 5000; Date.now() < deadline; await sleep(50)) {
        const value = await page.evaluate('window.e2eAnswer ?? null', { contextId: world });
        if (value) {
          await page.evaluate('delete window.e2eAnswer', { contextId: world });
          return value;
        }
      }
      throw new Error('no answer');
    };

    const events = (await session.events('profile-updated')).length;
    await invoke('update_login_status', { profileId: B, isLoggedIn: true });
    assert.deepEqual(await answer(), ['ok', null]);
    await sleep(300);
    assert.equal((await stored(B)).is_logged_in, false);
    assert.equal((await session.events('profile-updated')).length, events);

    for (const command of ['get_profiles', 'hide_all_webviews_js_style', 'shell:event.listen']) {
      await invoke(command, {});
      assert.deepEqual(await answer(), ['error', `Command ${command} not allowed by ACL`]);
    }

    // The login script's own path: the bridge's invoke in that world, for its own profile.
    await invoke('update_login_status', { profileId: A, isLoggedIn: true });
    assert.deepEqual(await answer(), ['ok', null]);
    await session.waitForEvent('profile-updated', (p) => p.id === A && p.is_logged_in === true);
  });
});
