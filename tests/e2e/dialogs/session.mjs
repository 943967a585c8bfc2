// The real program on a display of its own, its front-end's page ready for the pointer, for the
// dialog suites; and the wait for what its two files come to hold.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { App, dataHome, startDisplay } from '../driver/index.mjs';
import { pointer } from './pointer.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function openSession() {
  const session = {};
  session.display = await startDisplay();
  session.home = await dataHome();
  session.appData = join(session.home.path, 'com.corvane');
  session.app = await App.launch({ display: session.display, home: session.home });
  session.x11 = session.app.x11;
  session.window = await session.app.window();
  session.main = await session.app.page();
  Object.assign(session, pointer(session.main, session.x11, session.window));
  await session.main.waitFor(`document.readyState === 'complete' && !!document.querySelector('app-header button')`);

  session.readJson = async (name) => JSON.parse(await readFile(join(session.appData, name), 'utf8'));
  // The file is written before the command answers, and the page shows the answer.
  session.fileUntil = async (name, expected, what) => {
    let last;
    for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(50)) {
      last = await session.readJson(name).catch(() => undefined);
      try {
        assert.deepEqual(last, expected);
        return;
      } catch {}
    }
    assert.deepEqual(last, expected, `${name} ${what}`);
  };
  session.close = async () => {
    session.main?.close();
    try {
      await session.app?.kill();
    } finally {
      await session.home?.remove();
      await session.display?.stop();
    }
  };
  return session;
}
