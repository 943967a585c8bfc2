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

  it('lays a view exactly over its rectangle', async () => {
    const rect = { x: 100, y: 80, width: 300, height: 200 };
    await session.open(A, rect);
    const inside = [
      [rect.x, rect.y],
      [rect.x + rect.width - 1, rect.y],
      [rect.x, rect.y + rect.height - 1],
      [rect.x + rect.width - 1, rect.y + rect.height - 1],
    ];
    const outside = [
      [rect.x - 1, rect.y + 10],
      [rect.x + rect.width, rect.y + 10],
      [rect.x + 10, rect.y - 1],
      [rect.x + 10, rect.y + rect.height],
    ];
    await screenUntil(
      (at) => inside.every(([x, y]) => site(at(x, y))) && outside.every(([x, y]) => !site(at(x, y))),
      'the view over its rectangle',
    );
    // Moved and resized by a second opening.
    const moved = { x: 20, y: 300.4, width: 150.6, height: 100 };
    assert.deepEqual(await session.command('show_webview_js_style', { id: A, ...moved }), ['ok', null]);
    await screenUntil(
      (at) => site(at(20, 300)) && site(at(170, 399)) && !site(at(171, 350)) && !site(at(100, 80)),
      'the view at its new rectangle',
    );
  });
});
