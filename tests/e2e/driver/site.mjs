// The tests' own messaging site: https://web.messaging.test/ served from 127.0.0.1:443 with a
// certificate of a certificate authority made for the run. Runs only inside the private mount
// and network namespaces that namespace.sh makes, where the host name and the authority are
// bind-mounted over copies of /etc/hosts and the system's CA bundle: nothing outside changes.
import { execFile } from 'node:child_process';
import { copyFile, appendFile, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const siteHost = 'web.messaging.test';
export const siteUrl = `https://${siteHost}/`;
const caBundle = '/etc/ssl/certs/ca-certificates.crt';

// A page whose title and login keys the tests set through the inspector; it also looks for the
// bridge from its own scripts, which must find nothing.
const page = `<!doctype html>
<html>
<head>
<meta charset="utf-8">
<title>Chats</title>
<style>html, body { margin: 0; height: 100%; background: #2050a0; }</style>
<script>
  window.site = {
    bridge: typeof window.__CORVANE__,
    channel: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvane),
    title(text) { document.title = text; },
    login() { localStorage.setItem('last-wid-md', 'md'); localStorage.setItem('WALid', 'wa'); },
    logout() { localStorage.removeItem('last-wid-md'); localStorage.removeItem('WALid'); },
  };
</script>
</head>
<body></body>
</html>
`;

async function openssl(...args) {
  await run('openssl', args);
}

async function makeCertificates(folder, host) {
  const file = (name) => join(folder, name);
  await openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj',
    '/CN=Corvane test authority', '-keyout', file('ca.key'), '-out', file('ca.pem'));
  await writeFile(file('site.ext'), `subjectAltName=DNS:${host}\n`);
  await openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', `/CN=${host}`,
    '-keyout', file('site.key'), '-out', file('site.csr'));
  await openssl('x509', '-req', '-in', file('site.csr'), '-CA', file('ca.pem'), '-CAkey',
    file('ca.key'), '-CAcreateserial', '-days', '2', '-extfile', file('site.ext'), '-out',
    file('site.pem'));
  return { key: await readFile(file('site.key')), cert: await readFile(file('site.pem')),
    ca: file('ca.pem') };
}

async function bindOver(copy, original) {
  await run('mount', ['--bind', copy, original]);
}

// Serves `host` over HTTPS from 127.0.0.1:443 with `handler` (node:https's request listener),
// the name and the authority known only inside the test namespace; stop() ends it.
export async function serveHttps(host, handler) {
  if (!process.env.CORVANE_E2E_NAMESPACE) {
    throw new Error('the test servers run only inside the test namespace (see namespace.sh)');
  }
  const folder = await mkdtemp(join(tmpdir(), 'corvane-site-'));
  const certificates = await makeCertificates(folder, host);

  const hosts = join(folder, 'hosts');
  await copyFile('/etc/hosts', hosts);
  await appendFile(hosts, `\n127.0.0.1 ${host}\n`);
  await bindOver(hosts, '/etc/hosts');
  const bundle = join(folder, 'ca-certificates.crt');
  await copyFile(caBundle, bundle);
  await appendFile(bundle, '\n' + (await readFile(certificates.ca, 'utf8')));
  await bindOver(bundle, caBundle);

  const server = createServer({ key: certificates.key, cert: certificates.cert }, handler);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(443, '127.0.0.1', resolve);
  });
  return {
    server,
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await rm(folder, { recursive: true, force: true });
    },
  };
}

// Starts the site; stop() ends it. Every request is counted by path in `requests`.
export async function startSite() {
  const requests = [];
  const served = await serveHttps(siteHost, (req, res) => {
    requests.push(req.url);
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
    res.end(page);
  });
  return { url: siteUrl, requests, stop: served.stop };
}
