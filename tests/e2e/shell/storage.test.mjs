// The page's origin, and with it its local storage, is the same from one start to the next;
// closing the window ends the program normally and writes nothing of ours.
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

describe('a restart', () => {
  let display, home;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
  });

  after(async () => {
    try {
      await home?.remove();
    } finally {
      await display?.stop();
    }
  });

  it('keeps local storage, and closing the window ends the program with status 0', async () => {
    const first = await App.launch({ display, home });
    const page = await first.page();
    await page.waitFor('document.readyState === "complete"');
    const origin = await page.evaluate('location.origin');
    await page.evaluate('localStorage.setItem("corvane-e2e", "kept")');
    page.close();
    const ended = await first.close();
    assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
    await assert.rejects(access(join(home.path, 'com.corvane', 'profiles.json')));

    const second = await App.launch({ display, home });
    try {
      const again = await second.page();
      assert.equal(await again.evaluate('location.origin'), origin);
      assert.equal(await again.evaluate('localStorage.getItem("corvane-e2e")'), 'kept');
      again.close();
    } finally {
      await second.kill();
    }
  });
});
