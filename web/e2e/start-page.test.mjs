import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startHarness } from './harness.mjs';

let h;
before(async () => (h = await startHarness()));
after(() => h?.close());

test('the start page is the Spanish page with the root element', async () => {
  const { page } = await h.open();
  assert.equal(await page.title(), 'Corvane');
  assert.equal(await page.getAttribute('html', 'lang'), 'es');
  assert.equal(await page.getAttribute('body', 'class'), 'bg-[#111714]');
});
