import { TestBed } from '@angular/core/testing';
import { StateManager, ViewState } from './state-manager';
import { profile } from '../../testing/profiles';

describe('StateManager', () => {
  let manager: StateManager;
  let published: ViewState[];
  let log: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    manager = TestBed.inject(StateManager);
    published = [];
    manager.state$.subscribe((s) => published.push(s));
    published.length = 0; // only what the calls below publish
    log = vi.spyOn(console, 'log').mockImplementation(() => {});
  });
  afterEach(() => log.mockRestore());

  it('opens the overlay loading, marks it visible once, and closes it, logging each change', () => {
    manager.expandWebview('a');
    manager.setExpandedWebviewVisible();
    manager.setExpandedWebviewVisible();
    manager.collapseWebview();

    expect(published.map((s) => s.expandedWebview)).toEqual([
      { profileId: 'a', status: 'loading' },
      { profileId: 'a', status: 'visible' },
      null,
    ]);
    expect(log.mock.calls).toEqual([
      ['[StateManager] expandWebview: Estado actualizado a', { profileId: 'a', status: 'loading' }],
      ['[StateManager] setExpandedWebviewVisible: Estado actualizado a', { profileId: 'a', status: 'visible' }],
      ['[StateManager] collapseWebview: Intentando colapsar. Estado actual antes: ', { profileId: 'a', status: 'visible' }],
      ['[StateManager] collapseWebview: Estado actualizado a', null],
    ]);
  });

  it('leaves a closed overlay closed when asked to mark it visible, and says nothing', () => {
    manager.setExpandedWebviewVisible();
    expect(published).toEqual([]);
    expect(log).not.toHaveBeenCalled();
  });

  it('replaces the record whole on every change, never editing the published one', () => {
    const before = manager.currentState;
    manager.expandWebview('a');
    expect(before.expandedWebview).toBeNull();
    expect(manager.currentState).not.toBe(before);
  });

  it.each([
    ['setEditingProfile', (m: StateManager) => m.setEditingProfile(profile('a')), { editingProfile: profile('a'), menuOpenForProfileId: null }],
    ['setProfileToDelete', (m: StateManager) => m.setProfileToDelete(profile('a')), { profileToDelete: profile('a'), menuOpenForProfileId: null }],
    ['setTaggingProfile', (m: StateManager) => m.setTaggingProfile(profile('a')), { taggingProfile: profile('a'), menuOpenForProfileId: null }],
    ['openAddProfileModal', (m: StateManager) => m.openAddProfileModal(), { addProfileModalOpen: true, menuOpenForProfileId: 'm' }],
    ['toggleSettings()', (m: StateManager) => m.toggleSettings(), { settingsOpen: true, menuOpenForProfileId: 'm' }],
    ['toggleSettings(false)', (m: StateManager) => m.toggleSettings(false), { settingsOpen: false, menuOpenForProfileId: 'm' }],
  ])('%s with a menu open publishes once', (_name, run, expected) => {
    manager.openProfileMenu('m');
    published.length = 0;
    run(manager);
    expect(published).toHaveLength(1);
    expect(manager.currentState).toMatchObject(expected);
  });

  it('closes every dialog and the menu but keeps the overlay; reset starts over', () => {
    manager.expandWebview('a');
    manager.setState({ addProfileModalOpen: true, settingsOpen: true, menuOpenForProfileId: 'a', editingProfile: profile('a') });
    manager.closeAllModals();
    expect(manager.currentState).toEqual({
      expandedWebview: { profileId: 'a', status: 'loading' },
      addProfileModalOpen: false,
      menuOpenForProfileId: null,
      editingProfile: null,
      profileToDelete: null,
      taggingProfile: null,
      settingsOpen: false,
    });
    manager.resetState();
    expect(manager.currentState.expandedWebview).toBeNull();
  });
});
