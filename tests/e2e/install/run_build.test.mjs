// The run command's build configuration (the "run" preset): it needs neither GoogleTest nor
// Google Benchmark and holds no test, benchmark or fuzz program, so building it builds the
// program alone.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

const run = promisify(execFile);
const source = process.env.CORVANE_SOURCE_DIR;

describe('the run build', () => {
  let folder, targets;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'corvane-run-build-'));
    // CMake's file API describes every target of the configured tree.
    const query = join(folder, '.cmake/api/v1/query');
    await mkdir(query, { recursive: true });
    await writeFile(join(query, 'codemodel-v2'), '');
    await run(
      process.env.CORVANE_CMAKE,
      [
        '--preset',
        'run',
        '-B',
        folder,
        // Found anyway, the test libraries would go unnoticed on a machine that has them.
        '-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON',
        '-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON',
      ],
      { cwd: source },
    );
    const reply = join(folder, '.cmake/api/v1/reply');
    const read = async (file) => JSON.parse(await readFile(join(reply, file), 'utf8'));
    const index = (await readdir(reply)).find((f) => f.startsWith('index-'));
    const model = await read((await read(index)).reply['codemodel-v2'].jsonFile);
    const [configuration] = model.configurations;
    assert.equal(configuration.name, 'Release');
    targets = await Promise.all(configuration.targets.map((t) => read(t.jsonFile)));
  });

  after(async () => {
    await rm(folder, { recursive: true, force: true });
  });

  it('builds the program and nothing from the tests or benchmarks', () => {
    assert.ok(targets.some((t) => t.name === 'corvane' && t.type === 'EXECUTABLE'));
    const stray = targets.filter((t) => /^(tests|bench)(\/|$)/.test(t.paths.source)).map((t) => t.name);
    assert.deepEqual(stray, []);
  });

  it('does not make warnings errors', () => {
    const flags = targets
      .flatMap((t) => t.compileGroups ?? [])
      .flatMap((g) => g.compileCommandFragments ?? [])
      .map((f) => f.fragment);
    assert.ok(flags.some((f) => f.includes('-Wall')));
    assert.ok(!flags.some((f) => f.includes('-Werror')));
  });
});
