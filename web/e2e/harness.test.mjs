// The fake bridge that the page tests stand on behaves as docs/bridge.md says the shell does.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';

let h;
before(async () => (h = await startHarness()));
after(() => h?.close());

test('the page finds the four members of the bridge', async () => {
  const { page } = await h.open();
  const members = await page.evaluate(() => Object.keys(window.__CORVANE__).sort());
  assert.deepEqual(members, ['invoke', 'registerCallback', 'runCallback', 'unregisterCallback']);
});

test('commands are recorded and answered from the table, rejections as plain strings', async () => {
  const { page, bridge } = await h.open({ answers: { remove_tag: { error: 'Cannot delete tag that is assigned to profiles' } } });
  const before = (await bridge.calls()).length; // the page's own start-up commands
  const answers = await page.evaluate(async () => {
    const b = window.__CORVANE__;
    const out = [];
    for (const [c, a] of [['get_profiles'], ['remove_tag', { id: 't' }], ['hide_all_webviews_js_style']]) {
      out.push(await b.invoke(c, a).then((r) => ({ r }), (e) => ({ e, type: typeof e })));
    }
    return out;
  });
  assert.deepEqual(answers, [
    { r: [] },
    { e: 'Cannot delete tag that is assigned to profiles', type: 'string' },
    { r: null },
  ]);
  assert.deepEqual((await bridge.calls()).slice(before), [
    { command: 'get_profiles', args: {} },
    { command: 'remove_tag', args: { id: 't' } },
    { command: 'hide_all_webviews_js_style', args: {} },
  ]);
});

test('held answers wait for release, events reach listeners until they unlisten', async () => {
  const { page, bridge } = await h.open();
  await bridge.answer('show_webview_js_style', { hold: true });
  await page.evaluate(async () => {
    const b = window.__CORVANE__;
    window.got = [];
    const handler = b.registerCallback((e) => window.got.push(e));
    window.eventId = await b.invoke('shell:event.listen', { event: 'webview-loaded', handler });
    window.shown = b.invoke('show_webview_js_style', { id: 'p' }).then((r) => (window.answered = r ?? 'null'));
  });
  assert.equal(await bridge.heldCount(), 1);
  assert.equal(await page.evaluate(() => window.answered), undefined);
  await bridge.release('show_webview_js_style', { result: null });
  await page.waitForFunction(() => window.answered === 'null');

  await bridge.emit('webview-loaded', 'p');
  await bridge.emit('title-changed', ['p', 'x']);
  const eventId = await page.evaluate(() => window.eventId);
  assert.deepEqual(await page.evaluate(() => window.got), [{ event: 'webview-loaded', id: eventId, payload: 'p' }]);

  await page.evaluate(() => window.__CORVANE__.invoke('shell:event.unlisten', { event: 'webview-loaded', eventId: window.eventId }));
  await bridge.emit('webview-loaded', 'q');
  assert.equal(await page.evaluate(() => window.got.length), 1);
  assert.ok(!(await bridge.listeners()).some((l) => l.id === eventId));
});
