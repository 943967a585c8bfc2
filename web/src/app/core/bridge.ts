// The page side of the shell's bridge (docs/bridge.md): the only way the page reaches the native side.

/** What the shell injects before any page script runs. */
export interface CorvaneBridge {
  invoke(command: string, args?: unknown): Promise<unknown>;
  registerCallback(fn: (value: unknown) => void): number;
  unregisterCallback(id: number): void;
  runCallback(id: number, value: unknown): void;
}

declare global {
  interface Window {
    __CORVANE__?: CorvaneBridge;
  }
}

/** One delivery of a native event, as the shell hands it to a listener. */
export interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

/** Ends a subscription; answers when the shell has dropped the listener. */
export type UnlistenFn = () => Promise<void>;

// Looked up at each call, not at load: the object is the shell's, and tests put in their own.
function bridge(): CorvaneBridge {
  const b = window.__CORVANE__;
  if (!b) throw new Error('Corvane bridge not available');
  return b;
}

/**
 * Sends a named command with a JSON object of arguments. Resolves with the command's JSON result;
 * rejects with the native error text, unchanged.
 */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await bridge().invoke(command, args)) as T;
}

/** Subscribes to a native event; resolves with the operation that ends the subscription. */
export async function listen<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<UnlistenFn> {
  const b = bridge();
  const callback = b.registerCallback((value) => handler(value as BridgeEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>('shell:event.listen', { event, handler: callback });
  } catch (err) {
    b.unregisterCallback(callback);
    throw err;
  }
  // Not async: the shell's listener is ended first, whatever becomes of the page's callback, and a
  // callback that cannot be dropped throws at once, to the caller, not into a lost rejection.
  return () => {
    const answered = invoke<null>('shell:event.unlisten', { event, eventId }).then(() => {});
    b.unregisterCallback(callback);
    return answered;
  };
}
