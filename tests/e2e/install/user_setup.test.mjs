// The set-up scripts run by a normal user: root is asked for the Debian packages alone, only
// when some are missing, through sudo or else with the command to run as root; as root they
// install directly. Each run is in a private mount namespace where a copy of dpkg's database
// stands over the real one, in which one package is missing or none is, and where the system's
// sudo, if any, is hidden; apt-get is pointed at empty sources and folders of the test's own, so
// that nothing is downloaded or installed. Root runs the user's cases as another user; an
// ordinary user runs them as itself, and root's case as the root of a user namespace of its own.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, chown, copyFile, mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { canBecome, privateMountsRefused, skip, withPrivateMounts } from '../driver/privileges.mjs';

const run = promisify(execFile);
const source = process.env.CORVANE_SOURCE_DIR;
const missing = 'libsodium-dev';
// Root acts as a user of no one's; an ordinary user is that user.
const root = canBecome(4711);
const user = root ? { uid: 4711, gid: 4711 } : { uid: process.getuid(), gid: process.getgid() };

// Every file under a folder with its size, mode and time of change, to see that a run left it as it was.
async function snapshot(folder) {
  const entries = await readdir(folder, { recursive: true });
  const seen = {};
  for (const entry of entries.sort()) {
    const s = await stat(join(folder, entry));
    seen[entry] = [s.size, s.mode, s.uid, s.mtimeMs];
  }
  return seen;
}

describe('the set-up scripts', () => {
  let base, tree, stand, noSudo, dpkg, aptConfig;

  before(async () => {
    base = await mkdtemp(join(tmpdir(), 'corvane-setup-'));
    await chmod(base, 0o755);
    // The scripts where the test user can read them, as in a checkout of the user's own.
    tree = join(base, 'tree');
    await mkdir(join(tree, 'scripts'), { recursive: true, mode: 0o755 });
    for (const file of await readdir(join(source, 'scripts'))) {
      await copyFile(join(source, 'scripts', file), join(tree, 'scripts', file));
    }
    // The one stand-in: a sudo that notes what it is asked, as a real one could not be set up
    // without /etc.
    stand = join(base, 'stand-in');
    await mkdir(stand);
    await writeFile(join(stand, 'sudo'), '#!/bin/sh\nprintf "%s\\n" "$*" >>"$HOME/sudo-calls"\n', { mode: 0o755 });
    // What stands over a sudo of the system's: a file that cannot be run.
    noSudo = join(base, 'no-sudo');
    await writeFile(noSudo, '', { mode: 0o644 });

    const status = await readFile('/var/lib/dpkg/status', 'utf8');
    const stanzas = status.split(/\n\n+/).filter((s) => s.trim());
    assert.ok(stanzas.some((s) => s.startsWith(`Package: ${missing}\n`)), `${missing} is not installed here`);
    dpkg = {};
    for (const [name, kept] of [
      ['complete', stanzas],
      ['lacking', stanzas.filter((s) => !s.startsWith(`Package: ${missing}\n`))],
    ]) {
      dpkg[name] = join(base, 'dpkg', name);
      await mkdir(join(dpkg[name], 'updates'), { recursive: true });
      await mkdir(join(dpkg[name], 'info'));
      await writeFile(join(dpkg[name], 'status'), kept.join('\n\n') + '\n');
    }

    const apt = join(base, 'apt');
    for (const folder of ['lists/partial', 'cache/archives/partial', 'sources.list.d']) {
      await mkdir(join(apt, folder), { recursive: true });
    }
    await writeFile(join(apt, 'sources.list'), '');
    aptConfig = join(apt, 'apt.conf');
    await writeFile(
      aptConfig,
      [
        `Dir::State::Lists "${apt}/lists";`,
        `Dir::Cache "${apt}/cache";`,
        `Dir::Etc::SourceList "${apt}/sources.list";`,
        `Dir::Etc::SourceParts "${apt}/sources.list.d";`,
        // apt-get would fetch as a user of its own, which the user namespace of an ordinary
        // user's run does not hold; nothing is fetched here.
        'APT::Sandbox::User "root";',
        '',
      ].join('\n'),
    );
  });

  after(async () => {
    await rm(base, { recursive: true, force: true });
  });

  // Runs a script of the copy as the user or as root with a fresh home of its own and a clean
  // environment; the exit status with what it printed, and what the stand-in sudo was asked.
  async function runScript({ asRoot = false, script, args = [], status, sudo }) {
    const home = await mkdtemp(join(base, 'home-'));
    if (root && !asRoot) await chown(home, user.uid, user.gid);
    const path = [...(sudo ? [stand] : []), dirname(process.execPath), '/usr/local/bin:/usr/bin:/bin'].join(':');
    const as = root && !asRoot ? ['setpriv', `--reuid=${user.uid}`, `--regid=${user.gid}`, '--clear-groups'] : [];
    const { bin, args: command } = withPrivateMounts({
      setup: [
        'mount --bind "$1" /var/lib/dpkg',
        'for s in /usr/local/bin/sudo /usr/bin/sudo /bin/sudo; do',
        '  if [ -f "$s" ] && [ -x "$s" ]; then mount --bind "$2" "$s"; fi',
        'done',
      ].join('\n'),
      args: [dpkg[status], noSudo],
      command: [
        ...as,
        ...['env', '-i', `HOME=${home}`, `PATH=${path}`, `APT_CONFIG=${aptConfig}`, 'LANG=C.UTF-8'],
        ...['bash', join(tree, 'scripts', script), ...args],
      ],
      asRoot,
    });
    const before = { tree: await snapshot(tree), home: await snapshot(home) };
    const result = await run(bin, command).then(
      ({ stdout, stderr }) => ({ code: 0, stdout, stderr }),
      (e) => ({ code: e.code, stdout: e.stdout, stderr: e.stderr }),
    );
    const calls = await readFile(join(home, 'sudo-calls'), 'utf8').then(
      (t) => t.split('\n').filter(Boolean),
      () => [],
    );
    const unchanged =
      JSON.stringify({ tree: await snapshot(tree), home: await snapshot(home) }) === JSON.stringify(before);
    return { ...result, calls, unchanged };
  }

  it('asks for root only for missing packages: through sudo, or with the command to run as root', async (t) => {
    const refused = privateMountsRefused();
    if (refused) return skip(t, refused);
    const install = `apt-get install -y --no-install-recommends ${missing}`;
    const cases = [
      {
        name: 'a user without sudo, one package missing, from the run command',
        run: { script: 'run.sh', status: 'lacking', sudo: false },
        code: 1,
        stderr: [
          `Corvane needs these Debian packages, which only root can install: ${missing}; ` +
            `run as root: apt-get update && ${install}`,
        ],
        calls: [],
        unchanged: true,
      },
      {
        name: 'a user with sudo, one package missing',
        run: { script: 'install-deps.sh', args: ['--run'], status: 'lacking', sudo: true },
        code: 0,
        stderr: [`Corvane needs these Debian packages, which only root can install; asking sudo: ${missing}`],
        calls: ['apt-get update', install],
      },
      {
        name: 'a user with sudo, nothing missing',
        run: { script: 'install-deps.sh', args: ['--run'], status: 'complete', sudo: true },
        code: 0,
        stderr: [],
        calls: [],
        unchanged: true,
      },
      {
        // apt-get itself, offline: with no sources it cannot find the package, which shows
        // that root asks it directly for the missing one.
        name: 'root with sudo at hand, one package missing',
        run: { asRoot: true, script: 'install-deps.sh', args: ['--run'], status: 'lacking', sudo: true },
        code: 100,
        stderr: [`E: Unable to locate package ${missing}`],
        calls: [],
      },
    ];
    for (const c of cases) {
      const result = await runScript(c.run);
      const detail = `${c.name}:\n${result.stdout}${result.stderr}`;
      assert.equal(result.code, c.code, detail);
      assert.deepEqual(result.stderr.split('\n').filter(Boolean), c.stderr, detail);
      assert.deepEqual(result.calls, c.calls, detail);
      if (c.unchanged) {
        assert.ok(result.unchanged, `${c.name}: the run changed the scripts' folder or the home`);
        assert.equal(result.stdout, '', detail);
      }
    }
  });
});
