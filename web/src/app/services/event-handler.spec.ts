import { TestBed } from '@angular/core/testing';
import { EventHandler } from './event-handler';
import { SoundService } from './sound.service';
import { FakeBridge, installFakeBridge, settle } from '../../testing/fake-bridge';
import { profile } from '../../testing/profiles';

describe('EventHandler', () => {
  let bridge: FakeBridge;
  let handler: EventHandler;
  let played: string[];

  beforeEach(() => {
    bridge = installFakeBridge();
    vi.stubGlobal('fetch', async () => ({ ok: false }));
    handler = TestBed.inject(EventHandler);
    // Only the audio output is left out; the muted check is the sound service's own.
    played = [];
    vi.spyOn(TestBed.inject(SoundService), 'play').mockImplementation(async (name) => void played.push(name));
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    delete window.__CORVANE__;
  });

  describe('the sound rule', () => {
    // Each step is one "profile-updated" payload for profile "a"; `sounds` lists the steps that play.
    it.each([
      ['unread off and on twice', [[false], [true], [true], [false], [true]], [1, 4]],
      ['a first event that is already unread', [[true]], [0]],
      ['a muted profile', [[false, true], [true, true], [false, true], [true, true]], []],
      // Muted when the spell began: unmuting later plays nothing until the next spell.
      ['unmuting during an unread spell', [[true, true], [true, false], [false, false], [true, false]], [3]],
    ])('%s', (_name, steps, sounds) => {
      steps.forEach(([unread, muted = false], i) => {
        played = [];
        handler.handleProfileUpdate(profile('a', { unread, muted }));
        expect(played, `step ${i}`).toEqual(sounds.includes(i) ? ['new-notification'] : []);
      });
    });

    it('keeps each profile apart', () => {
      handler.handleProfileUpdate(profile('a', { unread: true }));
      handler.handleProfileUpdate(profile('b', { unread: true }));
      handler.handleProfileUpdate(profile('a', { unread: true }));
      expect(played).toHaveLength(2);
    });
  });

  describe('setupBackendListeners', () => {
    it('records the unread state before the main screen gets the profile, and hands on titles and loads', async () => {
      const seen: unknown[] = [];
      await handler.setupBackendListeners(
        (p) => seen.push(['profile', p.id, handler.profileUnreadStatus.get(p.id), played.length]),
        (id, title) => seen.push(['title', id, title]),
        (id) => seen.push(['loaded', id]),
      );
      expect(bridge.listeners.map((l) => l.event)).toEqual(['profile-updated', 'title-changed', 'webview-loaded']);

      bridge.emit('profile-updated', profile('a', { unread: true }));
      bridge.emit('title-changed', ['a', '(1) Chats']);
      bridge.emit('webview-loaded', 'a');
      expect(seen).toEqual([['profile', 'a', true, 1], ['title', 'a', '(1) Chats'], ['loaded', 'a']]);
    });

    it('drops the earlier subscriptions when set up again', async () => {
      const titles: string[] = [];
      await handler.setupBackendListeners(() => {}, (_id, t) => titles.push(`first ${t}`), () => {});
      await handler.setupBackendListeners(() => {}, (_id, t) => titles.push(`second ${t}`), () => {});
      bridge.emit('title-changed', ['a', 'x']);
      expect(titles).toEqual(['second x']);
      expect(bridge.listeners).toHaveLength(3);
    });

    it('keeps the subscriptions made before one that fails, and records none', async () => {
      const invoke = bridge.invoke.bind(bridge);
      bridge.invoke = (command, args) =>
        command === 'shell:event.listen' && (args as { event: string }).event === 'webview-loaded'
          ? Promise.reject('Command shell:event.listen not allowed by ACL')
          : invoke(command, args);
      await expect(handler.setupBackendListeners(() => {}, () => {}, () => {})).rejects.toBe(
        'Command shell:event.listen not allowed by ACL',
      );
      expect(bridge.listeners.map((l) => l.event)).toEqual(['profile-updated', 'title-changed']);
      expect(handler.unlisteners).toEqual([]);
    });
  });

  it('cleanup of real subscriptions warns about one whose callback cannot be dropped and still ends every listener', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await handler.setupBackendListeners(() => {}, () => {}, () => {});
    const [, title] = bridge.listeners;
    const unregister = bridge.unregisterCallback.bind(bridge);
    bridge.unregisterCallback = (id) => {
      if (id === title.handler) throw new Error('callback table locked');
      unregister(id);
    };
    const rejections: unknown[] = [];
    const onRejection = (e: PromiseRejectionEvent) => rejections.push(e.reason);
    window.addEventListener('unhandledrejection', onRejection);
    try {
      handler.cleanup();
      await settle();
    } finally {
      window.removeEventListener('unhandledrejection', onRejection);
    }

    expect(warn.mock.calls).toEqual([['Error cleaning up event listener:', new Error('callback table locked')]]);
    expect(rejections).toEqual([]);
    expect(bridge.calls.filter((c) => c.command === 'shell:event.unlisten').map((c) => c.args)).toEqual([
      { event: 'profile-updated', eventId: 1 },
      { event: 'title-changed', eventId: 2 },
      { event: 'webview-loaded', eventId: 3 },
    ]);
    expect(bridge.listeners).toEqual([]);
    expect(handler.unlisteners).toEqual([]);
  });

  it('cleanup runs every unsubscribe even when one throws, warns about it and forgets them all', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const ran: number[] = [];
    handler.unlisteners = [
      async () => void ran.push(1),
      () => {
        throw new Error('gone');
      },
      async () => void ran.push(3),
    ];
    handler.cleanup();
    expect(ran).toEqual([1, 3]);
    expect(warn).toHaveBeenCalledWith('Error cleaning up event listener:', new Error('gone'));
    expect(handler.unlisteners).toEqual([]);
    warn.mockRestore();
  });
});
