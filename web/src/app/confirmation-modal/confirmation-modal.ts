import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { DialogFrame } from '../dialog-frame/dialog-frame';
import { isPlainKey } from '../core/keys';
import { BUTTON_ROW, CANCEL_BUTTON, CONFIRM_BUTTON, DIALOG_TITLE } from '../dialog-frame/dialog-look';

/** A yes-or-no question; the message is the content the placing component gives it. */
@Component({
  selector: 'app-confirmation-modal',
  changeDetection: ChangeDetectionStrategy.OnPush,
  imports: [DialogFrame],
  // A plain title="…" on the element would also stay as its attribute: a tooltip over the whole dialog.
  host: { '(document:keydown)': 'onDocumentKeyDown($event)', '[attr.title]': 'null' },
  template: `
    <app-dialog-frame>
      <h2 [class]="look.title">{{ title() }}</h2>
      <div class="mb-6 text-center text-gray-300 wrap-anywhere"><ng-content /></div>
      <div [class]="look.row">
        <button type="button" [class]="look.cancel" (click)="cancel.emit()">{{ cancelText() }}</button>
        <button type="button" [class]="look.confirm" (click)="confirm.emit()">{{ confirmText() }}</button>
      </div>
    </app-dialog-frame>
  `,
})
export class ConfirmationModal {
  readonly title = input.required<string>();
  readonly confirmText = input('Confirmar');
  readonly cancelText = input('Cancelar');
  readonly confirm = output<void>();
  readonly cancel = output<void>();

  protected readonly look = {
    title: DIALOG_TITLE,
    row: BUTTON_ROW,
    cancel: CANCEL_BUTTON,
    confirm: CONFIRM_BUTTON,
  };

  protected onDocumentKeyDown(event: KeyboardEvent): void {
    if (isPlainKey(event, 'Escape')) this.cancel.emit();
  }
}
