// One running copy per data folder where flock behaves as on an NFS home: a preloaded shim fails
// an exclusive flock on a descriptor not open for writing with EBADF, as an NFS client does. A
// second start is refused and touches nothing, whether the running copy, the second or both have
// that flock; once the running copy has ended, a start runs.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from '../driver/index.mjs';
import { assertSecondStartRefused, started, withHome } from './copies.mjs';

const shim = process.env.CORVANE_NFS_FLOCK;
const nfs = { LD_PRELOAD: shim };
const local = {};

describe('one running copy per data folder with flock as on NFS', () => {
  let display;

  before(async () => {
    assert.ok(shim && existsSync(shim), `the flock shim: ${shim}`);
    display = await startDisplay();
  });

  after(async () => {
    await display?.stop();
  });

  const cases = [
    ['both on NFS', nfs, nfs],
    ['the running copy on NFS', nfs, local],
    ['the second start on NFS', local, nfs],
  ];
  for (const [name, first, second] of cases) {
    it(`refuses a second start that touches nothing, and starts once the first has ended: ${name}`, async () => {
      await withHome(async (home, folder) => {
        const running = await started(display, home, first);
        let next;
        try {
          assert.ok(!running.app.stderr.includes('running without the lock'), running.app.stderr);
          const [primera] = await running.invoke('add_profile', { name: 'Primera' });
          await running.invoke('add_tag', { name: 'trabajo', color: '#112233' });

          await assertSecondStartRefused(display, home, folder, second);

          const [, segunda] = await running.invoke('add_profile', { name: 'Segunda' });
          const ended = await running.app.close();
          assert.deepEqual([ended.code, ended.signal], [0, null], ended.stderr);
          next = await started(display, home, second);
          assert.deepEqual(await next.invoke('get_profiles'), [primera, segunda]);
          assert.ok(!next.app.stderr.includes('running without the lock'), next.app.stderr);
        } finally {
          await running.stop();
          await next?.stop();
        }
      });
    });
  }
});
