import { Injectable, inject } from '@angular/core';
import { UnlistenFn, listen } from '../core/bridge';
import { Profile } from '../models/profile';
import { SoundService } from './sound.service';

/** Subscribes to the native events and decides when the notification sound plays. */
@Injectable({ providedIn: 'root' })
export class EventHandler {
  private readonly soundService = inject(SoundService);
  unlisteners: UnlistenFn[] = [];
  /** Each profile's `unread` as the last event for it said; kept for removed profiles too. */
  readonly profileUnreadStatus = new Map<string, boolean>();

  async setupBackendListeners(
    onProfile: (profile: Profile) => void,
    onTitle: (id: string, title: string) => void,
    onLoaded: (id: string) => void,
  ): Promise<void> {
    this.cleanup();
    const profileUpdated = await listen<Profile>('profile-updated', ({ payload }) => {
      this.handleProfileUpdate(payload);
      onProfile(payload);
    });
    const titleChanged = await listen<[string, string]>('title-changed', ({ payload: [id, title] }) =>
      onTitle(id, title),
    );
    const webviewLoaded = await listen<string>('webview-loaded', ({ payload }) => onLoaded(payload));
    this.unlisteners.push(profileUpdated, titleChanged, webviewLoaded);
  }

  /** Sounds on each change to unread that this page sees, the first event of a profile included. */
  handleProfileUpdate(profile: Profile): void {
    const previous = this.profileUnreadStatus.get(profile.id) ?? false;
    if (!previous && profile.unread) this.soundService.playNewNotificationSound(profile);
    this.profileUnreadStatus.set(profile.id, profile.unread);
  }

  cleanup(): void {
    for (const unlisten of this.unlisteners) {
      try {
        void unlisten();
      } catch (error) {
        console.warn('Error cleaning up event listener:', error);
      }
    }
    this.unlisteners = [];
  }
}
