import { Injectable, inject } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';
import { Profile } from '../models/profile';
import { ProfileApi } from './profile-api';

/** The page's copy of the profile list: always the last whole list the native side answered. */
@Injectable({ providedIn: 'root' })
export class ProfileManager {
  readonly profileService = inject(ProfileApi);
  private readonly profilesSubject = new BehaviorSubject<Profile[]>([]);
  readonly profiles$: Observable<Profile[]> = this.profilesSubject.asObservable();

  get currentProfiles(): Profile[] {
    return this.profilesSubject.value;
  }

  loadProfiles(): Promise<void> {
    return this.publish(this.profileService.getProfiles(), 'Error loading profiles:');
  }

  addProfile(name: string, number?: string): Promise<void> {
    return this.publish(this.profileService.addProfile(name, number), 'Error adding profile:');
  }

  updateProfile(profile: Profile): Promise<void> {
    return this.publish(this.profileService.updateProfile(profile), 'Error updating profile:');
  }

  removeProfile(id: string): Promise<void> {
    return this.publish(this.profileService.removeProfile(id), 'Error removing profile:');
  }

  /**
   * Flips the flag on the very object the card shows, so the button reacts before the answer;
   * a rejection puts the old value back on it.
   */
  async toggleProfileMute(profile: Profile): Promise<void> {
    const previous = profile.muted;
    profile.muted = !previous;
    try {
      this.profilesSubject.next(await this.profileService.updateProfile(profile));
    } catch (error) {
      profile.muted = previous;
      console.error('Error updating profile mute status:', error);
      throw error;
    }
  }

  findProfile(id: string): Profile | undefined {
    return this.currentProfiles.find((p) => p.id === id);
  }

  /**
   * The store's copy of a profile taken earlier, with what events brought in since (unread,
   * login, last notification); the profile itself once the store no longer lists it.
   */
  latest(profile: Profile): Profile {
    return this.findProfile(profile.id) ?? profile;
  }

  /** Applies a profile from an event; one the page does not list is ignored. */
  updateProfileInState(profile: Profile): void {
    const list = this.currentProfiles;
    const index = list.findIndex((p) => p.id === profile.id);
    if (index === -1) return;
    list[index] = profile;
    this.profilesSubject.next([...list]);
  }

  private async publish(answer: Promise<Profile[]>, failure: string): Promise<void> {
    try {
      this.profilesSubject.next(await answer);
    } catch (error) {
      console.error(failure, error);
      throw error;
    }
  }
}
