// The tests' release server and releases: https://updates.corvane.test/ inside the test
// namespace, packages signed by minisign with the build's release key (or another one), and a
// copy of the program to update, so that the build's own file is never replaced.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmod, copyFile, mkdtemp, readdir, readFile, readlink, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { binary } from '../driver/app.mjs';
import { serveHttps } from '../driver/site.mjs';

const run = promisify(execFile);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const host = 'updates.corvane.test';
export const manifestUrl = `https://${host}/updates.json`;
export const packagePath = '/corvane-0.2.0';
export const packageUrl = `https://${host}${packagePath}`;
export const failurePrefix = 'update check failed: ';

// Answers each path with the function the test sets in `routes` (404 for others) and keeps
// every requested path, in order, in `requests`.
export async function startReleaseServer() {
  const release = { routes: {}, requests: [] };
  const served = await serveHttps(host, (req, res) => {
    release.requests.push(req.url);
    const route = release.routes[req.url];
    if (route) {
      route(req, res);
    } else {
      res.writeHead(404).end();
    }
  });
  release.stop = served.stop;
  release.serve = (manifest, sendPackage) => {
    release.requests.length = 0;
    release.routes = {
      '/updates.json': (req, res) => {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify(manifest));
      },
      [packagePath]: sendPackage,
    };
  };
  return release;
}

// Sends `bytes` in the given pieces, a moment apart, with or without a Content-Length.
export function inPieces(bytes, pieces, { announce = true } = {}) {
  return async (req, res) => {
    res.writeHead(200, {
      'content-type': 'application/octet-stream',
      ...(announce ? { 'content-length': bytes.length } : {}),
    });
    let sent = 0;
    for (const length of pieces) {
      res.write(bytes.subarray(sent, sent + length));
      sent += length;
      await sleep(150);
    }
    res.end();
  };
}

// A new program: a script that says how it was started and then waits to be ended, padded to
// `size` bytes.
export function newProgram(size = 20000) {
  const script = '#!/bin/sh\necho "restarted into the update: $0 $*"\nexec sleep 60\n';
  const padding = '#'.repeat(size - script.length - 1) + '\n';
  return Buffer.from(script + padding);
}

// A key pair of minisign's in a folder of its own.
export async function makeKey() {
  const folder = await mkdtemp(join(tmpdir(), 'corvane-key-'));
  const key = { secret: join(folder, 'release.key'), public: join(folder, 'release.pub') };
  await run(process.env.CORVANE_MINISIGN, ['-G', '-W', '-f', '-p', key.public, '-s', key.secret]);
  key.remove = () => rm(folder, { recursive: true, force: true });
  return key;
}

// The text of minisign's signature file for `bytes`; by default with the key the program
// trusts and in the prehashed form.
export async function signatureFile(bytes, { secret = process.env.CORVANE_RELEASE_KEY, legacy = false,
  comment = 'corvane 0.2.0' } = {}) {
  const folder = await mkdtemp(join(tmpdir(), 'corvane-sign-'));
  try {
    const file = join(folder, 'package');
    await writeFile(file, bytes);
    await run(process.env.CORVANE_MINISIGN, ['-S', ...(legacy ? ['-l'] : []), '-s', secret,
      '-m', file, '-t', comment]);
    return await readFile(`${file}.minisig`, 'utf8');
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

export const base64 = (text) => Buffer.from(text).toString('base64');

// The release manifest offering `version` for this platform.
export function manifest(signature, { version = '0.2.0', url = packageUrl, platform = 'linux-x86_64' } = {}) {
  return {
    version,
    notes: 'A test release',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { [platform]: { url, signature: base64(signature) } },
  };
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A copy of the program in a folder of its own: `path`; `assertUnchanged()` checks that the
// folder still holds that one file with its bytes and mode, and nothing else.
export async function programCopy() {
  const folder = await mkdtemp(join(tmpdir(), 'corvane-program-'));
  const path = join(folder, 'corvane');
  await copyFile(binary, path);
  await chmod(path, 0o755);
  const original = sha256(await readFile(path));
  return {
    folder,
    path,
    async mode() {
      return (await stat(path)).mode & 0o7777;
    },
    async assertHolds(bytes) {
      assert.deepEqual(await readdir(folder), ['corvane']);
      assert.equal(await this.mode(), 0o755);
      assert.ok((await readFile(path)).equals(bytes), 'the executable holds other bytes');
    },
    async assertUnchanged() {
      assert.deepEqual(await readdir(folder), ['corvane']);
      assert.equal(await this.mode(), 0o755);
      assert.equal(sha256(await readFile(path)), original, 'the executable changed');
    },
    remove: () => rm(folder, { recursive: true, force: true }),
  };
}

// The complete lines of a stream's text.
export const lines = (text) => text.split('\n').slice(0, -1);

// The lines of standard error that are the program's own: not the engine's and its libraries'
// notes about the test machine (no session bus, no accessibility bus, missing media plugins).
const engineNote = /^$|^\(com\.corvane:\d+\): |^\*\* \(|^WebKit wasn't able|^GStreamer element/;
export const ownLines = (stderr) => lines(stderr).filter((line) => !engineNote.test(line));

// Waits until `find` answers something other than undefined, failing after `timeout` ms.
export async function until(what, find, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const found = await find();
    if (found !== undefined && found !== false) return found;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// What the process's descriptors point at, by number: a path, or "socket:[inode]" and the like.
export async function descriptors(pid) {
  const found = new Map();
  for (const fd of await readdir(`/proc/${pid}/fd`)) {
    try {
      found.set(Number(fd), await readlink(`/proc/${pid}/fd/${fd}`));
    } catch {
      // closed meanwhile
    }
  }
  return found;
}
