// Every way an offered update can fail: one line on standard error, the progress lines written
// up to the failure, the executable file unchanged, and the program working on.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createServer } from 'node:http';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { App, dataHome, startDisplay } from '../driver/index.mjs';
import {
  failurePrefix, inPieces, lines, makeKey, ownLines, manifest, newProgram, packagePath, programCopy,
  signatureFile, sleep, startReleaseServer, until,
} from './releases.mjs';

const run = promisify(execFile);

const progress = ['downloaded 8192 from Some(20000)', 'downloaded 16384 from Some(20000)',
  'downloaded 20000 from Some(20000)', 'download finished'];

describe('an update check that fails', () => {
  let display, home, copy;

  before(async () => {
    display = await startDisplay();
    home = await dataHome();
    copy = await programCopy();
  });

  after(async () => {
    try {
      await copy?.remove();
      await home?.remove();
    } finally {
      await display?.stop();
    }
  });

  const failures = (app) => lines(app.stderr).filter((line) => line.startsWith(failurePrefix));

  // Starts the program, waits for its one failure line and checks what it wrote, that the
  // page still answers commands and that the executable is as it was.
  async function failingRun({ error, stdout = [] }) {
    const app = await App.launch({ display, home, bin: copy.path });
    try {
      const line = await until('the failure line', () => failures(app)[0]);
      if (error instanceof RegExp) {
        assert.match(line, error);
      } else {
        assert.equal(line, failurePrefix + error);
      }
      const page = await app.page();
      assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
      page.close();
      assert.deepEqual(ownLines(app.stderr), [line]);
      assert.deepEqual(lines(app.stdout), stdout);
      assert.ok(app.running);
      await copy.assertUnchanged();
    } finally {
      await app.kill();
    }
  }

  it('without a server to ask', async () => {
    await failingRun({
      error: /^update check failed: cannot fetch https:\/\/updates\.corvane\.test\/updates\.json: .*resolve.*updates\.corvane\.test/,
    });
  });

  describe('against the release server', () => {
    let release, otherKey, plain;
    const plainRequests = [];
    const program = newProgram(20000);

    before(async () => {
      release = await startReleaseServer();
      otherKey = await makeKey();
      plain = createServer((req, res) => {
        plainRequests.push(req.url);
        inPieces(program, [20000])(req, res);
      });
      await new Promise((resolve) => plain.listen(80, '127.0.0.1', resolve));
    });

    after(async () => {
      await new Promise((resolve) => (plain ? plain.close(resolve) : resolve()));
      await otherKey?.remove();
      await release?.stop();
    });

    it('offering no newer version writes nothing on either stream', async () => {
      for (const version of ['0.1.9', '0.1.9-rc.1', '0.1.8', '0.1.9+rebuilt']) {
        release.serve(manifest(await signatureFile(program), { version }), inPieces(program, [20000]));
        const app = await App.launch({ display, home, bin: copy.path });
        try {
          await until('the manifest to be asked for', () => release.requests.length > 0);
          const page = await app.page();
          assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
          page.close();
          await sleep(1000);
          assert.deepEqual(release.requests, ['/updates.json'], version);
          assert.equal(app.stdout, '', version);
          assert.deepEqual(ownLines(app.stderr), [], version);
          await copy.assertUnchanged();
        } finally {
          await app.kill();
        }
      }
    });

    const pieces = () => inPieces(program, [8192, 8192, 3616]);
    let endlessSent = 0;
    const cases = [
      {
        name: 'a package signed with another key',
        serve: async () => [manifest(await signatureFile(program, { secret: otherKey.secret })), pieces()],
        stdout: progress,
        error: /^update check failed: the release 0\.2\.0 is not installed: the signature was made with the key [1-9A-F][0-9A-F]{0,15}, not with the configured key [1-9A-F][0-9A-F]{0,15}$/,
      },
      {
        name: 'a package changed after signing',
        serve: async () => {
          const tampered = Buffer.from(program);
          tampered[30] ^= 1;
          return [manifest(await signatureFile(program)), inPieces(tampered, [8192, 8192, 3616])];
        },
        stdout: progress,
        error: 'the release 0.2.0 is not installed: the signature does not match the package',
      },
      {
        name: 'a trusted comment changed after signing',
        serve: async () => {
          const signature = (await signatureFile(program)).replace('trusted comment: corvane 0.2.0',
            'trusted comment: corvane 9.9.9');
          return [manifest(signature), pieces()];
        },
        stdout: progress,
        error: "the release 0.2.0 is not installed: the signature's trusted comment does not match its global signature",
      },
      {
        name: 'a download that ends early',
        serve: async () => [manifest(await signatureFile(program)), async (req, res) => {
          res.writeHead(200, { 'content-length': program.length });
          res.write(program.subarray(0, 8192));
          await sleep(150);
          res.write(program.subarray(8192, 10000));
          await sleep(150);
          res.socket.end();
        }],
        stdout: ['downloaded 8192 from Some(20000)', 'downloaded 10000 from Some(20000)'],
        error: /^update check failed: cannot fetch https:\/\/updates\.corvane\.test\/corvane-0\.2\.0: .*10000 bytes (remaining|missing)/,
      },
      {
        name: 'a server error for the package',
        serve: async () => [manifest(await signatureFile(program)), (req, res) => {
          res.writeHead(500, { 'content-type': 'text/plain' });
          res.end('broken');
        }],
        error: 'https://updates.corvane.test/corvane-0.2.0 answered with the status 500',
      },
      {
        // A plain http server holds the package too: only the refusal keeps it out.
        name: 'a redirect to an http address',
        serve: async () => [manifest(await signatureFile(program)), (req, res) => {
          res.writeHead(302, { location: `http://updates.corvane.test${packagePath}` });
          res.end();
        }],
        error: /^update check failed: cannot fetch https:\/\/updates\.corvane\.test\/corvane-0\.2\.0: .*http/i,
      },
      {
        name: 'a manifest without this platform',
        serve: async () => [manifest(await signatureFile(program), { platform: 'windows-x86_64' }), pieces()],
        error: 'https://updates.corvane.test/updates.json: the release manifest has no package for the platform linux-x86_64',
        unasked: true,
      },
      {
        name: 'a version of two lines, in one line',
        serve: async () => [manifest(await signatureFile(program), { version: '9.0.0\nupdate installed' }), pieces()],
        error: 'https://updates.corvane.test/updates.json: the release manifest\'s version: invalid semantic version "9.0.0\\nupdate installed"',
        unasked: true,
      },
      {
        name: 'a version with terminal controls and a backslash, escaped',
        serve: async () => [manifest(await signatureFile(program),
          { version: '1.0.0\u001b[2J\r\t\u009b\u007fé\\n' }), pieces()],
        error: 'https://updates.corvane.test/updates.json: the release manifest\'s version: invalid semantic version "1.0.0\\u001b[2J\\r\\t\\u009b\\u007fé\\\\n"',
        unasked: true,
      },
      {
        // Stopped at its limit, long before the server would stop.
        name: 'a manifest without end',
        serve: async () => [manifest(await signatureFile(program)), pieces(), (req, res) => {
          res.writeHead(200, { 'content-type': 'application/json' });
          res.write('{"version": "0.2.0", "notes": "');
          const filler = Buffer.alloc(65536, 'x');
          const more = () => {
            while (!res.destroyed && endlessSent < 256 * 1024 * 1024) {
              endlessSent += filler.length;
              if (!res.write(filler)) return res.once('drain', more);
            }
          };
          more();
        }],
        error: 'https://updates.corvane.test/updates.json sends more than the limit of 1048576 bytes',
        unasked: true,
        check: () => assert.ok(endlessSent < 64 * 1024 * 1024, `${endlessSent} bytes were sent`),
      },
      {
        name: 'a package announced above its limit, before any of it is read',
        serve: async () => [manifest(await signatureFile(program)), (req, res) => {
          res.writeHead(200, { 'content-length': 300 * 1024 * 1024 });
          res.write(program);
        }],
        error: 'https://updates.corvane.test/corvane-0.2.0 announces more than the limit of 268435456 bytes',
      },
      {
        name: 'a package at an http address',
        serve: async () => [manifest(await signatureFile(program),
          { url: `http://updates.corvane.test${packagePath}` }), pieces()],
        error: 'https://updates.corvane.test/updates.json: the package address is not an https address: http://updates.corvane.test/corvane-0.2.0',
        unasked: true,
      },
    ];
    for (const { name, serve, stdout, error, unasked, check } of cases) {
      it(`refuses ${name}`, async () => {
        const [offered, sendPackage, sendManifest] = await serve();
        release.serve(offered, sendPackage);
        if (sendManifest) release.routes['/updates.json'] = sendManifest;
        await failingRun({ error, stdout });
        assert.deepEqual(release.requests, unasked ? ['/updates.json'] : ['/updates.json', packagePath]);
        assert.deepEqual(plainRequests, []);
        check?.();
      });
    }

    it('leaves the executable as it was when the program ends during the download', async () => {
      release.serve(manifest(await signatureFile(program)), (req, res) => {
        res.writeHead(200, { 'content-length': program.length });
        res.write(program.subarray(0, 8192)); // and nothing more
      });
      const app = await App.launch({ display, home, bin: copy.path });
      try {
        await until('the first piece', () => app.stdout.includes('downloaded 8192 from Some(20000)\n'));
        // The page answers meanwhile.
        const page = await app.page();
        assert.deepEqual(await page.evaluateAsync("window.__CORVANE__.invoke('get_profiles')"), []);
        page.close();
      } finally {
        const ended = await app.kill();
        assert.deepEqual(lines(ended.stdout), ['downloaded 8192 from Some(20000)']);
        assert.equal(ended.signal, 'SIGTERM', ended.stderr);
      }
      await copy.assertUnchanged();
    });

    // Last: the namespace's trust in the tests' authority goes for good.
    it('refuses a server whose certificate the system does not trust', async () => {
      release.serve(manifest(await signatureFile(program)), pieces());
      await run('umount', ['/etc/ssl/certs/ca-certificates.crt']);
      await failingRun({
        error: /^update check failed: cannot fetch https:\/\/updates\.corvane\.test\/updates\.json: SSL certificate problem/,
      });
      assert.deepEqual(release.requests, []);
    });
  });
});
