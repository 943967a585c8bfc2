// A stand-in for the shell's page bridge (docs/bridge.md) in unit tests: records every command,
// answers from a table, and delivers events the way the shell does, through runCallback.
import type { CorvaneBridge } from '../app/core/bridge';

export type Answer = { result: unknown } | { error: string } | { hold: true };

interface Held {
  command: string;
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
}

export class FakeBridge implements CorvaneBridge {
  readonly calls: { command: string; args: unknown }[] = [];
  readonly callbacks = new Map<number, (value: unknown) => void>();
  readonly listeners: { event: string; handler: number; id: number }[] = [];
  private readonly answers = new Map<string, Answer>();
  private readonly held: Held[] = [];
  private nextCallback = 1;
  private nextListener = 1;

  /** Sets how later calls of a command are answered; unset commands resolve with null. */
  answer(command: string, answer: Answer): this {
    this.answers.set(command, answer);
    return this;
  }

  /** Commands of the program, without the shell's own event plumbing. */
  commands(): { command: string; args: unknown }[] {
    return this.calls.filter((c) => !c.command.startsWith('shell:'));
  }

  invoke(command: string, args: unknown = {}): Promise<unknown> {
    // A snapshot, as the real bridge serialises the arguments when the call is made.
    this.calls.push({ command, args: structuredClone(args) });
    if (command === 'shell:event.listen') {
      const { event, handler } = args as { event: string; handler: number };
      const id = this.nextListener++;
      this.listeners.push({ event, handler, id });
      return Promise.resolve(id);
    }
    if (command === 'shell:event.unlisten') {
      const { event, eventId } = args as { event: string; eventId: number };
      const i = this.listeners.findIndex((l) => l.event === event && l.id === eventId);
      if (i >= 0) this.listeners.splice(i, 1);
      return Promise.resolve(null);
    }
    const answer = this.answers.get(command) ?? { result: null };
    if ('hold' in answer) {
      return new Promise((resolve, reject) => this.held.push({ command, resolve, reject }));
    }
    return 'error' in answer ? Promise.reject(answer.error) : Promise.resolve(structuredClone(answer.result));
  }

  /** Answers the oldest held call of a command. */
  release(command: string, answer: { result: unknown } | { error: string }): void {
    const i = this.held.findIndex((h) => h.command === command);
    if (i < 0) throw new Error(`no held call of ${command}`);
    const [h] = this.held.splice(i, 1);
    if ('error' in answer) h.reject(answer.error);
    else h.resolve(structuredClone(answer.result));
  }

  registerCallback(fn: (value: unknown) => void): number {
    const id = this.nextCallback++;
    this.callbacks.set(id, fn);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  runCallback(id: number, value: unknown): void {
    this.callbacks.get(id)?.(value);
  }

  emit(event: string, payload: unknown): void {
    for (const l of this.listeners.filter((x) => x.event === event)) {
      this.runCallback(l.handler, { event, id: l.id, payload });
    }
  }
}

/** Puts a fresh fake in the page's global slot; call from beforeEach. */
export function installFakeBridge(): FakeBridge {
  const bridge = new FakeBridge();
  window.__CORVANE__ = bridge;
  return bridge;
}

/** Lets pending promise callbacks run. */
export const settle = () => new Promise<void>((r) => setTimeout(r, 0));
