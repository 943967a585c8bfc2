// Messaging views on screen: exactly over the rectangle they are given, hidden by another
// profile's view and by the hide commands (their pages still running), and two overlapping
// first openings of one profile.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Session, profile, sleep } from './session.mjs';

const siteColour = [0x20, 0x50, 0xa0];
const A = '0a0a0a0a-0000-4000-8000-00000000000a';
const B = '0b0b0b0b-0000-4000-8000-00000000000b';
const C = '0c0c0c0c-0000-4000-8000-00000000000c';

describe('messaging views on screen', () => {
  let session;

  before(async () => {
    session = await Session.start();
    await session.writeProfiles([
      profile(A, 'A', session.profileFolder('profile_0')),
      profile(B, 'B', session.profileFolder('profile_1')),
      profile(C, 'C', session.profileFolder('profile_2')),
    ]);
    await session.launch();
  });

  after(async () => {
    await session?.stop();
  });

  // Polls the screen until `test(shot, origin)` holds.
  async function screenUntil(test, what) {
    const window = await session.app.window();
    for (const deadline = Date.now() + 10000; ; ) {
      const origin = await session.app.x11.geometry(window);
      const shot = await session.app.x11.screenshot();
      const at = (x, y) => shot.pixel(origin.x + x, origin.y + y);
      if (test(at)) return;
      if (Date.now() > deadline) {
        await session.app.x11.screenshot('artifacts-views-failed.png');
        throw new Error(`the screen never showed ${what}`);
      }
      await sleep(100);
    }
  }
  const site = (pixel) => pixel.every((v, i) => v === siteColour[i]);

  const rectA = { x: 100, y: 80, width: 300, height: 200 };
  const rectB = { x: 450, y: 300, width: 200, height: 150 };
  // The view's four corners are the site's colour and the pixels just outside are not.
  const over = (rect) => (at) =>
    [
      [rect.x, rect.y],
      [rect.x + rect.width - 1, rect.y],
      [rect.x, rect.y + rect.height - 1],
      [rect.x + rect.width - 1, rect.y + rect.height - 1],
    ].every(([x, y]) => site(at(x, y))) &&
    [
      [rect.x - 1, rect.y + 10],
      [rect.x + rect.width, rect.y + 10],
      [rect.x + 10, rect.y - 1],
      [rect.x + 10, rect.y + rect.height],
    ].every(([x, y]) => !site(at(x, y)));
  const gone = (rect) => (at) => !site(at(rect.x + 10, rect.y + 10));

  it('lays a view exactly over its rectangle, and again over a new one', async () => {
    await session.open(A, rectA);
    await screenUntil(over(rectA), 'the view over its rectangle');
    const moved = { x: 20, y: 300.4, width: 150.6, height: 100 };
    assert.deepEqual(await session.command('show_webview_js_style', { id: A, ...moved }), ['ok', null]);
    await screenUntil(
      (at) => over({ x: 20, y: 300, width: 151, height: 100 })(at) && gone(rectA)(at),
      'the view at its new rectangle',
    );
    assert.deepEqual(await session.command('show_webview_js_style', { id: A, ...rectA }), ['ok', null]);
    await screenUntil(over(rectA), 'the view back over its rectangle');
  });

  it('hides the shown view when another profile is shown', async () => {
    await session.open(B, rectB);
    await screenUntil((at) => over(rectB)(at) && gone(rectA)(at), 'only the second view');
    assert.deepEqual(await session.command('show_webview_js_style', { id: A, ...rectA }), ['ok', null]);
    await screenUntil((at) => over(rectA)(at) && gone(rectB)(at), 'only the first view');
  });

  it('hides views with both hide commands, and their pages keep running', async () => {
    assert.deepEqual(await session.command('hide_webview', { id: A }), ['ok', null]);
    await screenUntil((at) => gone(rectA)(at) && gone(rectB)(at), 'no view');
    await session.views.get(A).evaluate('site.title("(1) Chats")');
    await session.waitForEvent('title-changed', ([id, title]) => id === A && title === '(1) Chats');

    assert.deepEqual(await session.command('show_webview_js_style', { id: B, ...rectB }), ['ok', null]);
    await screenUntil(over(rectB), 'the second view');
    assert.deepEqual(await session.command('hide_all_webviews_js_style'), ['ok', null]);
    await screenUntil((at) => gone(rectA)(at) && gone(rectB)(at), 'no view after hiding all');
    await session.views.get(B).evaluate('site.title("(2) Chats")');
    await session.waitForEvent('title-changed', ([id, title]) => id === B && title === '(2) Chats');
  });

  it('answers two overlapping first openings with one view', async () => {
    const answers = await session.main.evaluateAsync(`Promise.all([1, 2].map((n) =>
      window.__CORVANE__.invoke('show_webview_js_style', { id: ${JSON.stringify(C)}, x: n, y: n, width: 50, height: 50 })
        .then((v) => ['ok', v], (e) => ['error', e])))`);
    const refused = ['error', `Error creating webview: a webview with label \`${C}\` already exists`];
    assert.ok(answers.some((a) => a[0] === 'ok'), JSON.stringify(answers));
    for (const answer of answers) {
      if (answer[0] === 'ok') assert.equal(answer[1], null);
      else assert.deepEqual(answer, refused);
    }
    // A loaded machine can take a while to list the new page; a second view would follow it.
    for (let waited = 0; waited < 15000 && (await session.app.pageCount(session.site.url)) < 3; waited += 100)
      await sleep(100);
    await sleep(1500);
    assert.equal(await session.app.pageCount(session.site.url), 3);
  });
});
