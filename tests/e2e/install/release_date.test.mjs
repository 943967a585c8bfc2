// The metadata's release date is written beside the version it belongs to: a configuration
// whose version differs from the one the date names stops with a line that says so.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

const run = promisify(execFile);
const source = process.env.CORVANE_SOURCE_DIR;

describe('the release date', () => {
  let folder;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'corvane-release-'));
  });

  after(async () => {
    await rm(folder, { recursive: true, force: true });
  });

  it('stops the configuration when the version changes without it', async () => {
    // Run by project() itself, as a new version there would be seen.
    const bump = join(folder, 'bump.cmake');
    await writeFile(bump, 'set(PROJECT_VERSION 0.99.0)\n');
    const configured = await run(
      process.env.CORVANE_CMAKE,
      [
        '-S',
        source,
        '-B',
        join(folder, 'build'),
        `-DCMAKE_PROJECT_INCLUDE=${bump}`,
        '-DCORVANE_WITH_ENGINE=OFF',
        '-DCORVANE_BUILD_TESTS=OFF',
        '-DCORVANE_BUILD_BENCHMARKS=OFF',
      ],
      { encoding: 'utf8' },
    ).then(
      () => undefined,
      (e) => e,
    );
    assert.ok(configured, 'the configuration went through');
    assert.match(
      configured.stderr.replace(/\s+/g, ' '),
      new RegExp(`release date in CMakeLists.txt is of version ${process.env.CORVANE_VERSION.replaceAll('.', '\\.')}, not of 0\\.99\\.0`),
    );
  });
});
