// `cmake --install` into a fresh prefix: exactly the program, its desktop entry, three icons and
// its metadata, each valid, and the installed program starting from elsewhere with the source and
// build trees out of its sight, its window classed as its desktop entry. The entry names the
// program by its path under the prefix, also when the files are staged under DESTDIR, and a
// launcher starts the program through it from a prefix whose name needs quoting.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdtemp, readdir, readFile, readlink, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import {
  App, dataHome, privateMountsRefused, signal, skip, spawn, startDisplay, withPrivateMounts, X11,
} from '../driver/index.mjs';
import { processTable } from '../driver/processes.mjs';

const run = promisify(execFile);
const env = process.env;
const source = env.CORVANE_SOURCE_DIR;
const build = env.CORVANE_BUILD_DIR;

const icons = [
  ['32x32', '32x32.png', 32],
  ['128x128', '128x128.png', 128],
  ['256x256', '128x128@2x.png', 256],
];
const expected = [
  'bin/corvane',
  'share/applications/com.corvane.desktop',
  ...icons.map(([size]) => `share/icons/hicolor/${size}/apps/com.corvane.png`),
  'share/metainfo/com.corvane.metainfo.xml',
].sort();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function filesUnder(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries
    .filter((e) => !e.isDirectory())
    .map((e) => relative(folder, join(e.parentPath ?? e.path, e.name)).split(sep).join('/'))
    .sort();
}

// The keys of a desktop entry's [Desktop Entry] group.
function desktopEntry(text) {
  const [head, ...lines] = text.split('\n').filter((l) => l && !l.startsWith('#'));
  assert.equal(head, '[Desktop Entry]');
  return Object.fromEntries(lines.map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
}

// Width and height from a PNG's signature and IHDR chunk.
function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.ok(bytes.subarray(0, 8).equals(signature), 'not a PNG');
  assert.equal(bytes.toString('latin1', 12, 16), 'IHDR');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// Installs the build into `prefix`, under `destdir` when given, from the folder `cwd`; the
// prefix as a full path, the folder the files went to, the install's manifest, and the desktop
// entry's keys.
async function install(given, destdir, cwd = process.cwd()) {
  await run(env.CORVANE_CMAKE, ['--install', build, '--prefix', given], {
    env: destdir ? { ...env, DESTDIR: destdir } : env,
    cwd,
  });
  const prefix = resolve(cwd, given);
  const root = destdir ? join(destdir, prefix) : prefix;
  const manifest = (await readFile(join(build, 'install_manifest.txt'), 'utf8')).split('\n').filter(Boolean);
  const entryFile = join(root, 'share/applications/com.corvane.desktop');
  return { prefix, root, manifest, entryFile, entry: desktopEntry(await readFile(entryFile, 'utf8')) };
}

// The files under the prefix and in the manifest, which names them unstaged, are exactly the
// expected ones.
async function assertInstalled({ prefix, root, manifest }) {
  assert.deepEqual(await filesUnder(root), expected);
  assert.deepEqual(manifest.map((f) => relative(prefix, f)).sort(), expected);
}

async function assertValid(entryFile) {
  const { stdout, stderr } = await run(env.CORVANE_DESKTOP_FILE_VALIDATE, [entryFile]);
  assert.equal(stdout + stderr, '');
}

describe('the installed program', () => {
  let prefix, installed, entry;

  before(async () => {
    prefix = await mkdtemp(join(tmpdir(), 'corvane-prefix-'));
    installed = await install(prefix);
    entry = installed.entry;
  });

  after(async () => {
    await rm(prefix, { recursive: true, force: true });
  });

  it('is the program, its desktop entry, three icons and its metadata, and nothing else', async () => {
    await assertInstalled(installed);
    assert.ok(((await stat(join(prefix, 'bin/corvane'))).mode & 0o111) !== 0);
  });

  it('has a valid desktop entry that starts the installed program with its icon', async () => {
    await assertValid(installed.entryFile);
    assert.equal(entry.Name, 'Corvane');
    assert.match(entry.Comment, /^.+$/);
    // The installed program itself, which need not be on the session's PATH.
    assert.equal(entry.Exec, join(prefix, 'bin/corvane'));
    for (const [size] of icons) {
      assert.ok(expected.includes(`share/icons/hicolor/${size}/apps/${entry.Icon}.png`));
    }
    assert.equal(entry.Terminal, 'false');
    assert.ok(entry.Categories.split(';').includes('InstantMessaging'), entry.Categories);
    // The desktop ties a window to the entry whose name is the window's class.
    assert.equal(entry.StartupWMClass, 'com.corvane');
    // A launcher shows that the program starts until its window shows, or a running copy's
    // window comes to the front.
    assert.equal(entry.StartupNotify, 'true');
  });

  it('has metadata that names its desktop entry and this version', async (t) => {
    const file = join(prefix, 'share/metainfo/com.corvane.metainfo.xml');
    if (env.CORVANE_APPSTREAMCLI) {
      // An id of two parts is what the validator warns about; it is the program's identifier,
      // which its data folder and window class carry, so that one warning is let pass.
      await run(env.CORVANE_APPSTREAMCLI, [
        'validate',
        '--no-net',
        '--override=cid-desktopapp-is-not-rdns=info',
        file,
      ]);
    } else {
      t.diagnostic('appstreamcli is not installed: the metadata is not validated');
    }
    const xml = await readFile(file, 'utf8');
    const tag = (name) => new RegExp(`<${name}[^>]*>([^<]*)</${name}>`).exec(xml)?.[1];
    assert.equal(tag('id'), 'com.corvane');
    assert.equal(tag('name'), 'Corvane');
    assert.equal(tag('launchable'), 'com.corvane.desktop');
    assert.match(xml, new RegExp(`<release version="${env.CORVANE_VERSION}" date="\\d{4}-\\d\\d-\\d\\d"/>`));
  });

  it('has each icon of the bundle as a PNG of its size', async () => {
    for (const [size, file, side] of icons) {
      const installed = await readFile(join(prefix, `share/icons/hicolor/${size}/apps/com.corvane.png`));
      assert.deepEqual(pngSize(installed), [side, side], size);
      assert.ok(installed.equals(await readFile(join(source, 'icons', file))), size);
    }
  });

  describe('started from another folder with the source and build trees hidden', () => {
    let display, home, app;
    const refused = privateMountsRefused();

    before(async () => {
      if (refused) return;
      display = await startDisplay();
      home = await dataHome();
      const alsa = join(home.path, 'alsa-null.conf');
      await copyFile(fileURLToPath(new URL('../driver/alsa-null.conf', import.meta.url)), alsa);
      // A mount namespace of the program's own in which empty folders stand over both trees;
      // the build first, as it may lie inside the source tree.
      const hidden = withPrivateMounts({
        setup: 'for d in "$1" "$2"; do mount -t tmpfs none "$d"; done; cd "$3"',
        args: [build, source, home.path],
        command: [`${prefix}/bin/corvane`],
      });
      app = await App.launch({ display, home, ...hidden, env: { HOME: home.path, ALSA_CONFIG_PATH: alsa } });
    });

    after(async () => {
      try {
        await app?.kill();
        await home?.remove();
      } finally {
        await display?.stop();
      }
    });

    it('shows its page in a window whose class is the desktop entry name', async (t) => {
      if (refused) return skip(t, refused);
      const window = await app.window();
      // The program sees the trees empty, or not at all where one lies inside the other.
      for (const tree of [source, build]) {
        const seen = await readdir(`/proc/${app.child.pid}/root${tree}`).catch((e) => {
          if (e.code === 'ENOENT') return [];
          throw e;
        });
        assert.deepEqual(seen, [], tree);
      }
      const { stdout } = await run('xprop', ['-id', String(window), 'WM_CLASS'], { env: display.env });
      const names = [...stdout.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
      assert.deepEqual(names, [entry.StartupWMClass, entry.StartupWMClass]);

      const page = await app.page();
      try {
        await page.waitFor('document.readyState === "complete"');
        await page.waitFor('document.querySelector("app-root")?.childElementCount > 0');
      } finally {
        page.close();
      }
    });
  });
});

describe('the program staged under DESTDIR', () => {
  const prefix = '/opt/corvane-staged';
  let stage, installed;

  before(async () => {
    stage = await mkdtemp(join(tmpdir(), 'corvane-destdir-'));
    installed = await install(prefix, stage);
  });

  after(async () => {
    await rm(stage, { recursive: true, force: true });
  });

  it('goes into the staged tree with an entry that names the program under the prefix', async () => {
    await assertInstalled(installed);
    await assertValid(installed.entryFile);
    assert.equal(installed.entry.Exec, `${prefix}/bin/corvane`);
  });
});

describe('the program installed to a relative prefix', () => {
  let base;

  before(async () => {
    base = await mkdtemp(join(tmpdir(), 'corvane-relative-'));
  });

  after(async () => {
    await rm(base, { recursive: true, force: true });
  });

  it('is installed under the folder the install ran in, which its entry names in full', async () => {
    const installed = await install('apps/../my-apps', undefined, base);
    assert.equal(installed.prefix, join(base, 'my-apps'));
    await assertInstalled(installed);
    await assertValid(installed.entryFile);
    assert.equal(installed.entry.Exec, join(base, 'my-apps/bin/corvane'));
  });
});

describe('started by a launcher through its desktop entry', () => {
  let base, prefix, installed, display, home, pid;

  before(async () => {
    base = await mkdtemp(join(tmpdir(), 'corvane-launcher-'));
    // Characters that the desktop entry's Exec must quote or escape. A % is escaped as well, but
    // GLib looks for the program before it reads the escape, so its launcher cannot start one
    // whose path holds a %.
    prefix = join(base, `my apps (it's "$HOME" & #1)`);
    installed = await install(prefix);
    display = await startDisplay();
    home = await dataHome();
  });

  after(async () => {
    try {
      if (pid && signal(pid, 'SIGTERM')) {
        for (let i = 0; i < 200 && (await processTable()).get(pid)?.state?.match(/^[^Z]/); i++) await sleep(50);
      }
      await home?.remove();
    } finally {
      await display?.stop();
      await rm(base, { recursive: true, force: true });
    }
  });

  it('quotes the installed program in a valid entry, from which the launcher starts it', async () => {
    await assertInstalled(installed);
    await assertValid(installed.entryFile);
    const program = join(prefix, 'bin/corvane');
    assert.notEqual(installed.entry.Exec, program, 'not quoted');

    // GLib's launcher, as the desktop's own; it starts the program and ends, without a session bus.
    const alsa = fileURLToPath(new URL('../driver/alsa-null.conf', import.meta.url));
    const launcher = spawn('gio', ['launch', installed.entryFile], {
      env: {
        ...env,
        ...display.env,
        XDG_DATA_HOME: home.path,
        TMPDIR: home.tmp,
        XDG_CACHE_HOME: home.cache,
        XDG_CONFIG_HOME: home.config,
        XDG_RUNTIME_DIR: home.runtime,
        ALSA_CONFIG_PATH: alsa,
        DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(base, 'no-bus')}`,
      },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    launcher.stderr.on('data', (chunk) => (stderr += chunk));
    const code = await new Promise((resolve) => launcher.on('exit', resolve));
    assert.equal(code, 0, stderr);

    const x11 = new X11(display);
    for (const deadline = Date.now() + 30000; ; await sleep(100)) {
      if (!pid) {
        for (const candidate of (await processTable()).keys()) {
          if ((await readlink(`/proc/${candidate}/exe`).catch(() => '')) === program) pid = candidate;
        }
      }
      if (pid && (await x11.windowsOf(pid)).length) break;
      assert.ok(Date.now() < deadline, pid ? 'the program shows no window' : 'the installed program did not start');
    }
  });
});
