import { ChangeDetectorRef, Component, OnDestroy, OnInit, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { Profile } from '../models/profile';
import { ExpandedWebview } from '../expanded-webview/expanded-webview';
import { Header } from '../header/header';
import { ModalManager } from '../modal-manager/modal-manager';
import { ProfileGrid } from '../profile-grid/profile-grid';
import { EventHandler } from '../services/event-handler';
import { ProfileManager } from '../services/profile-manager';
import { AccountDialog, StateManager } from '../services/state-manager';
import { WebviewController } from '../services/webview-controller';

/** The main screen: header, cards, dialogs and the messaging overlay, fed from the view state. */
@Component({
  selector: 'app-webviews-grid',
  imports: [ExpandedWebview, Header, ModalManager, ProfileGrid],
  host: { '(document:keydown)': 'handleKeyDown($event)' },
  template: `
    <main class="h-lvh w-full p-4">
      <app-expanded-webview
        [expandedWebviewState]="stateManager.currentState.expandedWebview"
        [profiles]="profiles()"
        (collapse)="collapseWebview()"
      />
      <app-header [attr.inert]="underOverlay()" (openSettings)="openSettings()" (addProfile)="openAddProfileModal()" />
      <app-modal-manager
        [attr.inert]="underOverlay()"
        [settingsOpen]="stateManager.currentState.settingsOpen"
        [addProfileModalOpen]="stateManager.currentState.addProfileModalOpen"
        [editingProfile]="stateManager.currentState.editingProfile"
        [profileToDelete]="stateManager.currentState.profileToDelete"
        [taggingProfile]="stateManager.currentState.taggingProfile"
        (closeSettings)="closeSettings()"
        (closeAddProfile)="stateManager.closeAddProfileModal()"
        (addProfile)="onAddProfile($event)"
        (closeEditingProfile)="stateManager.setEditingProfile(null)"
        (saveProfile)="onSaveProfile($event)"
        (closeConfirmationModal)="stateManager.setProfileToDelete(null)"
        (confirmDelete)="onConfirmDelete()"
        (closeTaggingProfile)="stateManager.setTaggingProfile(null)"
      />
      <app-profile-grid
        [attr.inert]="underOverlay()"
        [profiles]="profiles()"
        [profileTitles]="profileTitles"
        [redraw]="redraw()"
        (expand)="expandWebview($event)"
        (mute)="onClickMute($event)"
        (edit)="onEditProfile($event)"
        (delete)="onDeleteProfile($event)"
        (manageTags)="onManageTags($event)"
      />
    </main>
  `,
})
export class WebviewsGrid implements OnInit, OnDestroy {
  protected readonly stateManager = inject(StateManager);
  private readonly profileManager = inject(ProfileManager);
  private readonly webviewController = inject(WebviewController);
  private readonly eventHandler = inject(EventHandler);
  private readonly changeDetector = inject(ChangeDetectorRef);

  protected readonly profiles = toSignal(this.profileManager.profiles$, { requireSync: true });
  /** Latest page title per profile id; filled in place, one map for the life of the screen. */
  protected readonly profileTitles = new Map<string, string>();
  /** Bumped when every card must render again: a mute flag put back in place on its object. */
  protected readonly redraw = signal(0);

  ngOnInit(): void {
    // Neither is awaited: a failed first load or subscription is left to the global listener.
    void this.profileManager.loadProfiles();
    void this.setupBackendListeners();
  }

  ngOnDestroy(): void {
    this.eventHandler.cleanup();
  }

  setupBackendListeners(): Promise<void> {
    // The shell calls these outside the framework's zone, so each one renders by itself.
    return this.eventHandler.setupBackendListeners(
      (profile) => {
        this.profileManager.updateProfileInState(profile);
        this.render();
      },
      (id, title) => {
        this.profileTitles.set(id, title);
        this.render();
      },
      (id) => void this.webviewController.onWebviewLoaded(id),
    );
  }

  async expandWebview(id: string): Promise<void> {
    this.stateManager.expandWebview(id);
    // Rendered here, not left to change detection: after a real click the coalesced detection
    // runs on a timer or frame that may come after the turn below, with no container to measure.
    this.render();
    // One turn, so the overlay is laid out before it is measured.
    await new Promise((resolve) => setTimeout(resolve));
    try {
      if (!(await this.webviewController.showAndLoadWebview(id))) return;
      this.settleShownWebview(id);
    } catch (error) {
      console.error('Fallo al expandir el webview, colapsando.', error);
      this.collapseWebview();
    }
  }

  collapseWebview(): void {
    if (!this.stateManager.currentState.expandedWebview) return;
    this.webviewController.collapseAllWebviews().catch((error) => console.error(error));
    this.stateManager.collapseWebview();
  }

  handleKeyDown(event: KeyboardEvent): void {
    // Any modifiers: the overlay must always be closable from the main page.
    if (event.key === 'Escape' && this.stateManager.currentState.expandedWebview) this.collapseWebview();
  }

  onClickMute(profile: Profile): void {
    this.profileManager.toggleProfileMute(profile).catch(() => {
      this.redraw.update((n) => n + 1);
      this.render();
    });
  }

  onEditProfile(id: string): void {
    this.stateManager.setEditingProfile(this.profileManager.findProfile(id) ?? null);
  }

  onDeleteProfile(id: string): void {
    this.stateManager.setProfileToDelete(this.profileManager.findProfile(id) ?? null);
  }

  onManageTags(id: string): void {
    this.stateManager.setTaggingProfile(this.profileManager.findProfile(id) ?? null);
  }

  // Each answer below closes only the showing of the dialog that sent the command: the user may
  // have cancelled it meanwhile and opened the dialog again. The store takes the answer's list anyway.

  async onAddProfile({ name, number }: { name: string; number?: string }): Promise<void> {
    const sender = this.stateManager.showing('addProfileModalOpen');
    try {
      await this.profileManager.addProfile(name, number);
    } catch (error) {
      console.error('Error adding profile:', error);
    } finally {
      if (this.stillShowing('addProfileModalOpen', sender)) this.stateManager.closeAddProfileModal();
    }
  }

  async onSaveProfile(profile: Profile): Promise<void> {
    const editing = this.stateManager.showing('editingProfile');
    const tagging = this.stateManager.showing('taggingProfile');
    try {
      await this.profileManager.updateProfile(profile);
    } catch (error) {
      console.error('Error updating profile:', error);
    } finally {
      if (this.stillShowing('editingProfile', editing)) this.stateManager.setEditingProfile(null);
      if (this.stillShowing('taggingProfile', tagging)) this.stateManager.setTaggingProfile(null);
    }
  }

  async onConfirmDelete(): Promise<void> {
    const profile = this.stateManager.currentState.profileToDelete;
    if (!profile) return;
    const sender = this.stateManager.showing('profileToDelete');
    try {
      await this.profileManager.removeProfile(profile.id);
    } catch (error) {
      console.error('Error removing profile:', error);
    } finally {
      if (this.stillShowing('profileToDelete', sender)) this.stateManager.setProfileToDelete(null);
    }
  }

  private stillShowing(dialog: AccountDialog, sender: number | null): boolean {
    return this.stateManager.showing(dialog) === sender;
  }

  openAddProfileModal(): void {
    this.stateManager.openAddProfileModal();
  }

  openSettings(): void {
    this.stateManager.toggleSettings(true);
  }

  closeSettings(): void {
    this.stateManager.toggleSettings(false);
  }

  /**
   * The show request was answered, but the overlay may have moved on while it was out. The view
   * is marked visible only under its own overlay, still waiting for it; it is hidden again when
   * the overlay has closed or shows another profile. A later opening of this same profile keeps it.
   */
  private settleShownWebview(id: string): void {
    if (this.stateManager.currentState.expandedWebview?.profileId === id) {
      this.stateManager.setExpandedWebviewVisible(); // only while still "loading"
    } else {
      // The controller has logged a failure; nothing more is to be done about it here.
      this.webviewController.hideWebview(id).catch(() => {});
    }
  }

  /** While the overlay is open, what lies under it takes neither focus nor keys nor clicks. */
  protected underOverlay(): '' | null {
    return this.stateManager.currentState.expandedWebview ? '' : null;
  }

  private render(): void {
    this.changeDetector.detectChanges();
  }
}
