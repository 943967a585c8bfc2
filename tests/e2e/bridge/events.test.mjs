// Events through the real bridge: listening, delivery to every listener in order, unlistening,
// and a page's listeners ending when it reloads.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

// Runs in the page: a store of deliveries by callback, and helpers that answer once the shell
// has. A sentinel event, listened to last and emitted last, tells when earlier events are in.
const helpers = `(() => {
  if (window.e2e) return;
  const got = {};
  const bridge = window.__CORVANE__;
  window.e2e = {
    got,
    async listen(event, name) {
      const handler = bridge.registerCallback((value) => (got[name] = got[name] || []).push(value));
      const id = await bridge.invoke('shell:event.listen', { event, handler });
      return { handler, id };
    },
    unlisten: (event, eventId) => bridge.invoke('shell:event.unlisten', { event, eventId }),
    emit: (event, payload) => bridge.invoke('shell:event.emit', { event, payload }),
    async settle() {
      const mark = 'e2e-settled-' + Math.random();
      const { id } = await window.e2e.listen(mark, mark);
      await window.e2e.emit(mark, null);
      while (!got[mark]) await new Promise((resolve) => setTimeout(resolve, 10));
      await window.e2e.unlisten(mark, id);
      delete got[mark];
    },
  };
})()`;

describe('events', () => {
  let display, home, app, page;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    app = await App.launch({ display, home });
    page = await app.page();
    await page.waitFor('document.readyState === "complete"');
    await page.evaluate(helpers);
  });

  after(async () => {
    page?.close();
    await app?.kill();
    await home?.remove();
    await display?.stop();
  });

  it('reaches every listener of the event, in the order sent, with the listener id', async () => {
    const [first, second] = await page.evaluateAsync(`(async () => {
      const a = await e2e.listen('e2e-order', 'a');
      const b = await e2e.listen('e2e-order', 'b');
      await e2e.listen('e2e-other', 'other');
      for (const n of [1, 2, 3]) await e2e.emit('e2e-order', { n, text: 'ñ "q"' });
      await e2e.settle();
      return [a, b];
    })()`);
    assert.notEqual(first.id, second.id);
    const got = await page.evaluate('e2e.got');
    const deliveries = (listener) =>
      [1, 2, 3].map((n) => ({ event: 'e2e-order', id: listener.id, payload: { n, text: 'ñ "q"' } }));
    assert.deepEqual(got.a, deliveries(first));
    assert.deepEqual(got.b, deliveries(second));
    assert.equal(got.other, undefined);
  });

  it('stops reaching a listener once it has unlistened', async () => {
    const got = await page.evaluateAsync(`(async () => {
      const kept = await e2e.listen('e2e-un', 'kept');
      const gone = await e2e.listen('e2e-un', 'gone');
      await e2e.emit('e2e-un', 1);
      await e2e.unlisten('e2e-un', gone.id);
      // Unlistening under another event's name ends nothing.
      await e2e.unlisten('e2e-elsewhere', kept.id);
      await e2e.emit('e2e-un', 2);
      await e2e.settle();
      return [e2e.got.kept.map((d) => d.payload), e2e.got.gone.map((d) => d.payload)];
    })()`);
    assert.deepEqual(got, [[1, 2], [1]]);
  });

  it('ends a page’s listeners when it reloads', async () => {
    const stale = await page.evaluateAsync(`e2e.listen('e2e-stale', 'stale')`);
    await page.evaluate('location.reload()');
    await page.waitFor('document.readyState === "complete" && !window.e2e');
    await page.evaluate(helpers);
    // Callback ids start again at 1 in the new page: a listener left over from the old one
    // would now call one of these.
    const got = await page.evaluateAsync(`(async () => {
      const seen = [];
      for (let id = 0; id <= ${stale.handler}; id = window.__CORVANE__.registerCallback((v) => seen.push(v)));
      await e2e.emit('e2e-stale', 'late');
      await e2e.settle();
      return seen;
    })()`);
    assert.deepEqual(got, []);
  });
});
