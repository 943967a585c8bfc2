// One start of the real program on a display and data folder of its own, with the front-end's
// page ready to send commands, and the checks that the profile and tag suites share.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { App, dataHome, startDisplay } from '../driver/index.mjs';

export const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

export async function startProgram() {
  const display = await startDisplay();
  let home, app, page;
  try {
    home = await dataHome();
    app = await App.launch({ display, home });
    page = await app.page();
    await page.waitFor('document.readyState === "complete"');
  } catch (error) {
    page?.close();
    await app?.kill();
    await home?.remove();
    await display.stop();
    throw error;
  }
  const appData = join(home.path, 'com.corvane');

  return {
    home,
    app,
    appData,
    profilesFile: join(appData, 'profiles.json'),
    tagsFile: join(appData, 'global-tags.json'),

    // ['ok', answer] or ['error', the rejection's type, the rejection].
    invoke: (command, args = {}) =>
      page.evaluateAsync(
        `window.__CORVANE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
          `.then((v) => ['ok', v], (e) => ['error', typeof e, e])`,
      ),

    async stop() {
      page.close();
      try {
        await app.kill();
      } finally {
        await home.remove();
        await display.stop();
      }
    },
  };
}

// Equal as values and written alike, so that the keys also stand in the same order.
export function assertSameJson(actual, expected, message) {
  assert.deepEqual(actual, expected, message);
  assert.equal(JSON.stringify(actual), JSON.stringify(expected), message);
}

// A file holds the list in the pretty form: two-space indentation, no line feed at the end.
// JSON.stringify with two spaces writes exactly that form, escapes included.
export async function assertFileHolds(file, list) {
  assert.equal(await readFile(file, 'utf8'), JSON.stringify(list, null, 2), file);
}

// Answers the list `expected` and nothing else.
export function assertList([status, ...rest], expected, message) {
  assert.equal(status, 'ok', `${message}: ${JSON.stringify(rest)}`);
  assertSameJson(rest[0], expected, message);
}
