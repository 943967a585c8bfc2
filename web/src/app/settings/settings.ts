import { ChangeDetectionStrategy, Component, inject, output } from '@angular/core';
import { DialogFrame } from '../dialog-frame/dialog-frame';
import { SoundService } from '../services/sound.service';

/** The notification volume; every step of the slider is stored at once. */
@Component({
  selector: 'app-settings',
  changeDetection: ChangeDetectionStrategy.OnPush,
  imports: [DialogFrame],
  template: `
    <app-dialog-frame initialFocus="#volume" (backdropClick)="close.emit()">
      <h2 class="mb-4 text-2xl font-bold">Ajustes</h2>
      <label for="volume" class="text-sm font-medium text-zinc-300">Notification Volume</label>
      <input
        id="volume"
        type="range"
        min="0"
        max="1"
        step="0.1"
        class="block w-full accent-green-700"
        [value]="volume"
        (input)="onVolumeInput($event)"
      />
      <button type="button" class="mt-8 block rounded bg-gray-700 px-4 py-2 text-white hover:bg-gray-800" (click)="close.emit()">
        Close
      </button>
    </app-dialog-frame>
  `,
})
export class Settings {
  private readonly soundService = inject(SoundService);
  readonly close = output<void>();

  /** Read once: the slider starts where the stored volume stands. */
  readonly volume = this.soundService.volume;

  protected onVolumeInput(event: Event): void {
    this.soundService.volume = parseFloat((event.target as HTMLInputElement).value);
  }
}
