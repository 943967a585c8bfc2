import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { Profile } from '../models/profile';

/** The dialogs of the main screen; they come with the dialogs themselves. */
@Component({
  selector: 'app-modal-manager',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: ``,
})
export class ModalManager {
  readonly settingsOpen = input(false);
  readonly addProfileModalOpen = input(false);
  readonly editingProfile = input<Profile | null>(null);
  readonly profileToDelete = input<Profile | null>(null);
  readonly taggingProfile = input<Profile | null>(null);

  readonly closeSettings = output<void>();
  readonly closeAddProfile = output<void>();
  readonly addProfile = output<{ name: string; number?: string }>();
  readonly closeEditingProfile = output<void>();
  readonly saveProfile = output<Profile>();
  readonly closeConfirmationModal = output<void>();
  readonly confirmDelete = output<void>();
  readonly closeTaggingProfile = output<void>();
}
