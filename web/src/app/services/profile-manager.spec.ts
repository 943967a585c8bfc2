import { TestBed } from '@angular/core/testing';
import { Profile } from '../models/profile';
import { ProfileManager } from './profile-manager';
import { FakeBridge, installFakeBridge } from '../../testing/fake-bridge';
import { profile } from '../../testing/profiles';

describe('ProfileManager', () => {
  let bridge: FakeBridge;
  let manager: ProfileManager;
  let published: Profile[][];
  let errors: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    bridge = installFakeBridge();
    manager = TestBed.inject(ProfileManager);
    published = [];
    manager.profiles$.subscribe((list) => published.push(list));
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    errors.mockRestore();
    delete window.__CORVANE__;
  });

  const a = profile('a');
  const b = profile('b');
  const operations = [
    { name: 'loadProfiles', run: (m: ProfileManager) => m.loadProfiles(), command: 'get_profiles', args: {}, log: 'Error loading profiles:' },
    { name: 'addProfile', run: (m: ProfileManager) => m.addProfile('Ana', '600111222'), command: 'add_profile', args: { name: 'Ana', number: '600111222' }, log: 'Error adding profile:' },
    { name: 'updateProfile', run: (m: ProfileManager) => m.updateProfile(a), command: 'update_profile', args: { profile: a }, log: 'Error updating profile:' },
    { name: 'removeProfile', run: (m: ProfileManager) => m.removeProfile('a'), command: 'remove_profile', args: { id: 'a' }, log: 'Error removing profile:' },
  ];

  it.each(operations)('$name sends $command and publishes the answered list', async ({ run, command, args }) => {
    bridge.answer(command, { result: [a, b] });
    await run(manager);
    expect(bridge.commands()).toEqual([{ command, args }]);
    expect(published).toEqual([[], [a, b]]);
    expect(manager.currentProfiles).toEqual([a, b]);
  });

  it.each(operations)('$name on a rejection logs "$log", publishes nothing and fails', async ({ run, command, log }) => {
    bridge.answer(command, { error: 'disk full' });
    await expect(run(manager)).rejects.toBe('disk full');
    expect(errors).toHaveBeenCalledWith(log, 'disk full');
    expect(published).toEqual([[]]);
  });

  it('adds a profile without a number with no number key at all', async () => {
    await manager.addProfile('Ana');
    expect(bridge.commands()).toEqual([{ command: 'add_profile', args: { name: 'Ana' } }]);
    expect(Object.keys(bridge.commands()[0].args as object)).toEqual(['name']);
  });

  describe('toggleProfileMute', () => {
    let shown: Profile;
    beforeEach(async () => {
      bridge.answer('get_profiles', { result: [profile('a'), profile('b')] });
      await manager.loadProfiles();
      shown = manager.currentProfiles[0];
      published = [];
      bridge.calls.length = 0;
    });

    it('flips the flag on the shown object at once and publishes the answer', async () => {
      bridge.answer('update_profile', { hold: true });
      const toggling = manager.toggleProfileMute(shown);
      expect(shown.muted).toBe(true);
      expect(published).toEqual([]);
      expect(bridge.commands()).toEqual([{ command: 'update_profile', args: { profile: { ...shown, muted: true } } }]);

      const answered = [profile('a', { muted: true }), profile('b')];
      bridge.release('update_profile', { result: answered });
      await toggling;
      expect(published).toEqual([answered]);
    });

    it('puts the old flag back on the same object when the native side refuses', async () => {
      bridge.answer('update_profile', { hold: true });
      const toggling = manager.toggleProfileMute(shown);
      expect(shown.muted).toBe(true);
      bridge.release('update_profile', { error: 'failed to write to profiles.json: busy' });
      await expect(toggling).rejects.toBe('failed to write to profiles.json: busy');
      expect(shown.muted).toBe(false);
      expect(manager.currentProfiles[0]).toBe(shown);
      expect(published).toEqual([]);
      expect(errors).toHaveBeenCalledWith('Error updating profile mute status:', 'failed to write to profiles.json: busy');
      expect(errors).toHaveBeenCalledTimes(1);
    });

    it('builds a second quick press from the flag the first one flipped', async () => {
      bridge.answer('update_profile', { hold: true });
      const first = manager.toggleProfileMute(shown);
      const second = manager.toggleProfileMute(shown);
      const sent = bridge.commands().map((c) => (c.args as { profile: Profile }).profile.muted);
      expect(sent).toEqual([true, false]);
      bridge.release('update_profile', { result: [profile('a', { muted: true })] });
      bridge.release('update_profile', { result: [profile('a', { muted: false })] });
      await Promise.all([first, second]);
      // The last answer to arrive decides the list.
      expect(manager.currentProfiles[0].muted).toBe(false);
    });
  });

  describe('updateProfileInState', () => {
    beforeEach(async () => {
      bridge.answer('get_profiles', { result: [profile('a'), profile('b')] });
      await manager.loadProfiles();
      published = [];
    });

    it('replaces the record at its place and publishes a new list object', () => {
      const before = manager.currentProfiles;
      const updated = profile('b', { unread: true, name: 'Nuevo' });
      manager.updateProfileInState(updated);
      expect(published).toHaveLength(1);
      expect(published[0]).not.toBe(before);
      expect(published[0].map((p) => p.id)).toEqual(['a', 'b']);
      expect(published[0][1]).toBe(updated);
      expect(published[0][0]).toBe(before[0]);
    });

    it('ignores a profile the page does not list', () => {
      manager.updateProfileInState(profile('zzz', { unread: true }));
      expect(published).toEqual([]);
      expect(manager.currentProfiles.map((p) => p.id)).toEqual(['a', 'b']);
    });
  });

  it('finds the first profile with an id, byte for byte', async () => {
    const first = profile('a', { name: 'first' });
    bridge.answer('get_profiles', { result: [first, profile('A'), profile('a', { name: 'second' })] });
    await manager.loadProfiles();
    expect(manager.findProfile('a')?.name).toBe('first');
    expect(manager.findProfile('a ')).toBeUndefined();
  });
});
