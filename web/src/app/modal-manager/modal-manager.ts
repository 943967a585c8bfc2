import { ChangeDetectionStrategy, Component, input, output, signal } from '@angular/core';
import { AddProfile, NewProfile } from '../add-profile/add-profile';
import { ConfirmationModal } from '../confirmation-modal/confirmation-modal';
import { EditProfile } from '../edit-profile/edit-profile';
import { ConfirmationRequest, ManageTags } from '../manage-tags/manage-tags';
import { Profile } from '../models/profile';
import { Settings } from '../settings/settings';

/**
 * The dialogs of the main screen, each shown while its view-state field is set and created afresh
 * at every showing; later ones lie above earlier ones. The tag-delete confirmation is its own.
 */
@Component({
  selector: 'app-modal-manager',
  changeDetection: ChangeDetectionStrategy.OnPush,
  imports: [AddProfile, ConfirmationModal, EditProfile, ManageTags, Settings],
  template: `
    @if (settingsOpen()) {
      <app-settings (close)="closeSettings.emit()" />
    }
    @if (addProfileModalOpen()) {
      <app-add-profile (close)="closeAddProfile.emit()" (add)="addProfile.emit($event)" />
    }
    @if (editingProfile(); as profile) {
      <app-edit-profile
        [profileInput]="profile"
        (close)="closeEditingProfile.emit()"
        (save)="saveProfile.emit($event)"
      />
    }
    @if (profileToDelete(); as profile) {
      <app-confirmation-modal
        title="Confirmar Eliminación"
        confirmText="Eliminar"
        (confirm)="confirmDelete.emit()"
        (cancel)="closeConfirmationModal.emit()"
        >¿Estás seguro de eliminar la cuenta: {{ profile.name }}? Esta acción no se pude deshacer.</app-confirmation-modal
      >
    }
    @if (taggingProfile(); as profile) {
      <app-manage-tags
        [profileInput]="profile"
        (close)="closeTaggingProfile.emit()"
        (save)="saveProfile.emit($event)"
        (showConfirmation)="showTagConfirmation($event)"
      />
    }
    @if (tagConfirmation(); as confirmation) {
      <app-confirmation-modal
        [title]="confirmation.title"
        confirmText="Eliminar"
        (confirm)="executePendingTagAction()"
        (cancel)="cancelTagConfirmation()"
        >{{ confirmation.message }}</app-confirmation-modal
      >
    }
  `,
})
export class ModalManager {
  readonly settingsOpen = input(false);
  readonly addProfileModalOpen = input(false);
  readonly editingProfile = input<Profile | null>(null);
  readonly profileToDelete = input<Profile | null>(null);
  readonly taggingProfile = input<Profile | null>(null);

  readonly closeSettings = output<void>();
  readonly closeAddProfile = output<void>();
  readonly addProfile = output<NewProfile>();
  readonly closeEditingProfile = output<void>();
  readonly saveProfile = output<Profile>();
  readonly closeConfirmationModal = output<void>();
  readonly confirmDelete = output<void>();
  readonly closeTaggingProfile = output<void>();

  readonly tagConfirmation = signal<{ title: string; message: string } | null>(null);
  pendingTagAction: (() => void | Promise<void>) | null = null;

  showTagConfirmation({ title, message, onConfirm }: ConfirmationRequest): void {
    this.pendingTagAction = onConfirm;
    this.tagConfirmation.set({ title, message });
  }

  executePendingTagAction(): void {
    const action = this.pendingTagAction;
    if (action) {
      this.pendingTagAction = null;
      void action(); // not awaited: the confirmation closes at once, the action reports itself
    }
    this.tagConfirmation.set(null);
  }

  cancelTagConfirmation(): void {
    this.pendingTagAction = null;
    this.tagConfirmation.set(null);
  }
}
