import { Component, input, output } from '@angular/core';
import { Profile } from '../models/profile';
import { ProfileCard } from '../profile-card/profile-card';

// Default change detection: the main screen fills `profileTitles` in place. The cards are OnPush,
// so a rendering of the grid reads each card's title and renders only the cards whose inputs
// changed.
@Component({
  selector: 'app-profile-grid',
  imports: [ProfileCard],
  template: `
    @let key = renderKey();
    <div class="grid grid-cols-1 gap-4 px-4 sm:grid-cols-2 md:grid-cols-3 lg:grid-cols-4 xl:mx-8 xl:grid-cols-5">
      @for (profile of profiles(); track profile.id) {
        <app-profile-card
          [profile]="profile"
          [profileTitle]="profileTitles().get(profile.id)"
          [renderKey]="key"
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
  /** Bumped by the main screen when every card must render again though no input of theirs changed. */
  readonly redraw = input(0);
  readonly expand = output<string>();
  readonly mute = output<Profile>();
  readonly edit = output<string>();
  readonly delete = output<string>();
  readonly manageTags = output<string>();

  /** The local calendar day and the main screen's count: a card's relative date follows the day. */
  protected renderKey(): string {
    const now = new Date();
    return `${now.getFullYear()}-${now.getMonth() + 1}-${now.getDate()}/${this.redraw()}`;
  }
}
