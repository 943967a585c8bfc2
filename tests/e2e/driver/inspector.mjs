// Talks to one page through WebKit's remote inspector (WEBKIT_INSPECTOR_HTTP_SERVER): its HTTP
// root lists the inspectable pages; a WebSocket per page first announces the page's target, then
// carries page commands wrapped in Target.sendMessageToTarget. One client per page at a time.
import WebSocket from 'ws';

function decode(text) {
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&amp;/g, '&');
}

// [{ title, url, socket }] for every page the program shows.
export async function listTargets(port) {
  const html = await (await fetch(`http://127.0.0.1:${port}/`)).text();
  const rows = html.split('<tr>').slice(1);
  return rows.flatMap((row) => {
    const title = /class="targetname">([^<]*)</.exec(row);
    const url = /class="targeturl">([^<]*)</.exec(row);
    const socket = /(\/socket\/\d+\/\d+\/WebPage)/.exec(row);
    if (!socket) return [];
    return [{ title: decode(title?.[1] ?? ''), url: decode(url?.[1] ?? ''), socket: socket[1] }];
  });
}

export class Page {
  #socket;
  #target;
  #next = 1;
  #pending = new Map();
  #contexts = [];
  #watchingContexts = false;

  static async connect(port, socketPath, { timeout = 10000 } = {}) {
    const page = new Page();
    await page.#open(`ws://127.0.0.1:${port}${socketPath}`, timeout);
    return page;
  }

  async #open(address, timeout) {
    this.#socket = new WebSocket(address);
    const created = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no target announced')), timeout);
      this.#socket.on('message', (data) => {
        const message = JSON.parse(data.toString());
        if (message.method === 'Target.targetCreated') {
          clearTimeout(timer);
          this.#target = message.params.targetInfo.targetId;
          resolve();
        } else if (message.method === 'Target.dispatchMessageFromTarget') {
          const inner = JSON.parse(message.params.message);
          if (inner.method === 'Runtime.executionContextCreated') this.#contexts.push(inner.params.context);
          const waiter = this.#pending.get(inner.id);
          if (waiter) {
            this.#pending.delete(inner.id);
            waiter(inner);
          }
        }
      });
      this.#socket.on('error', reject);
      this.#socket.on('close', () => {
        for (const waiter of this.#pending.values()) waiter({ error: { message: 'inspector closed' } });
        this.#pending.clear();
      });
    });
    await created;
  }

  // One protocol command of the page; resolves with its result or throws its error.
  send(method, params = {}) {
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, (reply) =>
        reply.error ? reject(new Error(`${method}: ${reply.error.message}`)) : resolve(reply.result),
      );
      this.#socket.send(
        JSON.stringify({
          id,
          method: 'Target.sendMessageToTarget',
          params: { targetId: this.#target, message: JSON.stringify({ id, method, params }) },
        }),
      );
    });
  }

  // The value of an expression, as JSON; a thrown exception throws here. `contextId` names a
  // script world other than the page's own (see isolatedWorld).
  async evaluate(expression, { contextId } = {}) {
    const reply = await this.send('Runtime.evaluate', { expression, returnByValue: true, contextId });
    return unwrap(reply);
  }

  // The id of the named isolated script world of the page's top frame, for evaluate().
  async isolatedWorld(name, { timeout = 10000 } = {}) {
    if (!this.#watchingContexts) {
      // The page agent names the frames that contexts belong to; without it none are reported.
      await this.send('Page.enable');
      await this.send('Runtime.enable');
      this.#watchingContexts = true;
    }
    const deadline = Date.now() + timeout;
    for (;;) {
      const found = this.#contexts.findLast((c) => c.type === 'user' && c.name === name);
      if (found) return found.id;
      if (Date.now() > deadline) throw new Error(`no script world ${name}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // The value an expression resolves to. The expression runs inside an async function, whose
  // promise is the engine's own even when the page replaces the global Promise (zone.js).
  async evaluateAsync(expression) {
    const started = await this.send('Runtime.evaluate', {
      expression: `(async () => (${expression}))()`,
    });
    if (started.wasThrown) return unwrap(started);
    const reply = await this.send('Runtime.awaitPromise', {
      promiseObjectId: started.result.objectId,
      returnByValue: true,
    });
    return unwrap(reply);
  }

  // Polls a boolean expression until it holds.
  async waitFor(expression, { timeout = 10000, interval = 50 } = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      if (await this.evaluate(`Boolean(${expression})`)) return;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, interval));
    }
  }

  close() {
    this.#socket?.close();
  }
}

function unwrap(reply) {
  if (reply.wasThrown) {
    throw new Error(`page threw: ${reply.result.description ?? JSON.stringify(reply.result.value)}`);
  }
  return reply.result.value;
}
