import { Injectable } from '@angular/core';
import { invoke } from '../core/bridge';
import { Profile } from '../models/profile';

/** One method per profile command; answers and rejections are handed back unchanged. */
@Injectable({ providedIn: 'root' })
export class ProfileApi {
  getProfiles(): Promise<Profile[]> {
    return invoke<Profile[]>('get_profiles');
  }

  addProfile(name: string, number?: string): Promise<Profile[]> {
    const args: { name: string; number?: string } = { name };
    if (number !== undefined) args.number = number;
    return invoke<Profile[]>('add_profile', args);
  }

  removeProfile(id: string): Promise<Profile[]> {
    return invoke<Profile[]>('remove_profile', { id });
  }

  updateProfile(profile: Profile): Promise<Profile[]> {
    return invoke<Profile[]>('update_profile', { profile });
  }
}
