import { Component, input, output } from '@angular/core';
import { Profile } from '../models/profile';
import { ProfileCard } from '../profile-card/profile-card';

// Default change detection: the main screen fills `profileTitles` in place.
@Component({
  selector: 'app-profile-grid',
  imports: [ProfileCard],
  template: `
    <div class="grid grid-cols-1 gap-4 px-4 sm:grid-cols-2 md:grid-cols-3 lg:grid-cols-4 xl:mx-8 xl:grid-cols-5">
      @for (profile of profiles(); track profile.id) {
        <app-profile-card
          [profile]="profile"
          [profileTitle]="profileTitles().get(profile.id)"
          (expand)="expand.emit($event)"
          (mute)="mute.emit($event)"
          (edit)="edit.emit($event)"
          (delete)="delete.emit($event)"
          (manageTags)="manageTags.emit($event)"
        />
      }
    </div>
  `,
})
export class ProfileGrid {
  readonly profiles = input<Profile[]>([]);
  readonly profileTitles = input<ReadonlyMap<string, string>>(new Map());
  readonly expand = output<string>();
  readonly mute = output<Profile>();
  readonly edit = output<string>();
  readonly delete = output<string>();
  readonly manageTags = output<string>();
}
