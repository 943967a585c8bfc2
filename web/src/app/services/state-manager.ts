import { Injectable } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';
import { Profile } from '../models/profile';

/** The profile whose messaging view the overlay shows; "visible" once the native side answered. */
export interface ExpandedWebviewState {
  profileId: string;
  status: 'loading' | 'visible';
}

export interface ViewState {
  expandedWebview: ExpandedWebviewState | null;
  addProfileModalOpen: boolean;
  menuOpenForProfileId: string | null;
  editingProfile: Profile | null;
  profileToDelete: Profile | null;
  taggingProfile: Profile | null;
  settingsOpen: boolean;
}

/** The view-state fields that each show one account dialog while they are set. */
export type AccountDialog = 'addProfileModalOpen' | 'editingProfile' | 'profileToDelete' | 'taggingProfile';
const ACCOUNT_DIALOGS: AccountDialog[] = ['addProfileModalOpen', 'editingProfile', 'profileToDelete', 'taggingProfile'];

const INITIAL_STATE: ViewState = {
  expandedWebview: null,
  addProfileModalOpen: false,
  menuOpenForProfileId: null,
  editingProfile: null,
  profileToDelete: null,
  taggingProfile: null,
  settingsOpen: false,
};

/** The view state: which messaging view the overlay shows and which dialog is open. */
@Injectable({ providedIn: 'root' })
export class StateManager {
  private readonly stateSubject = new BehaviorSubject<ViewState>({ ...INITIAL_STATE });
  readonly state$: Observable<ViewState> = this.stateSubject.asObservable();

  /** How many times each account dialog has been opened: the number of its current showing. */
  private readonly openings = new Map<AccountDialog, number>();

  get currentState(): ViewState {
    return this.stateSubject.value;
  }

  setState(changes: Partial<ViewState>): void {
    const before = this.currentState;
    const after = { ...before, ...changes };
    for (const dialog of ACCOUNT_DIALOGS) {
      if (!before[dialog] && after[dialog]) this.openings.set(dialog, (this.openings.get(dialog) ?? 0) + 1);
    }
    this.stateSubject.next(after);
  }

  /**
   * Which showing of an account dialog is on screen, null when it is closed: a command's answer
   * closes the showing that sent it, never one opened after it.
   */
  showing(dialog: AccountDialog): number | null {
    return this.currentState[dialog] ? (this.openings.get(dialog) ?? 0) : null;
  }

  expandWebview(profileId: string): void {
    this.setState({ expandedWebview: { profileId, status: 'loading' } });
    console.log('[StateManager] expandWebview: Estado actualizado a', this.currentState.expandedWebview);
  }

  setExpandedWebviewVisible(): void {
    const expanded = this.currentState.expandedWebview;
    if (expanded?.status !== 'loading') return;
    this.setState({ expandedWebview: { ...expanded, status: 'visible' } });
    console.log('[StateManager] setExpandedWebviewVisible: Estado actualizado a', this.currentState.expandedWebview);
  }

  collapseWebview(): void {
    console.log(
      '[StateManager] collapseWebview: Intentando colapsar. Estado actual antes: ',
      this.currentState.expandedWebview,
    );
    this.setState({ expandedWebview: null });
    console.log('[StateManager] collapseWebview: Estado actualizado a', this.currentState.expandedWebview);
  }

  openAddProfileModal(): void {
    this.setState({ addProfileModalOpen: true });
  }

  closeAddProfileModal(): void {
    this.setState({ addProfileModalOpen: false });
  }

  openProfileMenu(id: string): void {
    this.setState({ menuOpenForProfileId: id });
  }

  closeProfileMenu(): void {
    this.setState({ menuOpenForProfileId: null });
  }

  setEditingProfile(profile: Profile | null): void {
    this.setState({ editingProfile: profile, menuOpenForProfileId: null });
  }

  setProfileToDelete(profile: Profile | null): void {
    this.setState({ profileToDelete: profile, menuOpenForProfileId: null });
  }

  setTaggingProfile(profile: Profile | null): void {
    this.setState({ taggingProfile: profile, menuOpenForProfileId: null });
  }

  toggleSettings(open?: boolean): void {
    this.setState({ settingsOpen: open ?? !this.currentState.settingsOpen });
  }

  closeAllModals(): void {
    this.setState({
      addProfileModalOpen: false,
      editingProfile: null,
      profileToDelete: null,
      taggingProfile: null,
      settingsOpen: false,
      menuOpenForProfileId: null,
    });
  }

  resetState(): void {
    this.stateSubject.next({ ...INITIAL_STATE });
  }
}
