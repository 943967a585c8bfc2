import { BridgeEvent, invoke, listen } from './bridge';
import { FakeBridge, installFakeBridge } from '../../testing/fake-bridge';

describe('bridge', () => {
  let bridge: FakeBridge;
  beforeEach(() => (bridge = installFakeBridge()));
  afterEach(() => delete window.__CORVANE__);

  it('sends a command with its arguments, an empty object when none are given', async () => {
    bridge.answer('get_profiles', { result: [1, 2] });
    expect(await invoke('get_profiles')).toEqual([1, 2]);
    await invoke('hide_webview', { id: 'a' });
    expect(bridge.calls).toEqual([
      { command: 'get_profiles', args: {} },
      { command: 'hide_webview', args: { id: 'a' } },
    ]);
  });

  it('rejects with the native error text itself', async () => {
    bridge.answer('remove_tag', { error: 'Cannot delete tag that is assigned to profiles' });
    await expect(invoke('remove_tag', { id: 't' })).rejects.toBe(
      'Cannot delete tag that is assigned to profiles',
    );
  });

  it('rejects, rather than throwing, when the page has no bridge', async () => {
    delete window.__CORVANE__;
    const call = invoke('get_profiles');
    await expect(call).rejects.toThrow('Corvane bridge not available');
  });

  it('delivers events to a listener until it unlistens', async () => {
    const seen: BridgeEvent<string>[] = [];
    const unlisten = await listen<string>('webview-loaded', (e) => seen.push(e));
    const [registered] = bridge.listeners;
    expect(bridge.calls[0]).toEqual({
      command: 'shell:event.listen',
      args: { event: 'webview-loaded', handler: registered.handler },
    });

    bridge.emit('webview-loaded', 'p1');
    bridge.emit('title-changed', ['p1', 'x']);
    expect(seen).toEqual([{ event: 'webview-loaded', id: registered.id, payload: 'p1' }]);

    await unlisten();
    expect(bridge.calls[1]).toEqual({
      command: 'shell:event.unlisten',
      args: { event: 'webview-loaded', eventId: registered.id },
    });
    expect(bridge.callbacks.size).toBe(0);
    bridge.emit('webview-loaded', 'p2');
    // Even a late delivery from the shell to the old handler id reaches nobody.
    bridge.runCallback(registered.handler, { event: 'webview-loaded', id: registered.id, payload: 'p3' });
    expect(seen).toHaveLength(1);
  });

  it('drops its callback when the shell refuses the subscription', async () => {
    const refusing = Object.assign(bridge, {
      invoke: (command: string) =>
        Promise.reject(`Command ${command} not allowed by ACL`) as Promise<unknown>,
    });
    window.__CORVANE__ = refusing;
    await expect(listen('profile-updated', () => {})).rejects.toBe(
      'Command shell:event.listen not allowed by ACL',
    );
    expect(bridge.callbacks.size).toBe(0);
  });
});
