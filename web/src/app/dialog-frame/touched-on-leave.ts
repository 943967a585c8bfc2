import { Directive, forwardRef, inject } from '@angular/core';
import { DefaultValueAccessor, NG_VALUE_ACCESSOR } from '@angular/forms';
import { DialogFrame } from './dialog-frame';

/**
 * A dialog's text field whose control becomes touched when the field loses the keyboard focus.
 * Two losses are not the user leaving it: the window going to the back (the field keeps the
 * page's focus and has it again when the window comes back), and leaving the field that the
 * dialog focused by itself on opening, when the user has neither clicked nor typed in it.
 */
@Directive({
  selector: 'input[formControlName][appTouchedOnLeave]',
  providers: [{ provide: NG_VALUE_ACCESSOR, useExisting: forwardRef(() => TouchedOnLeave), multi: true }],
  host: {
    '(focus)': 'onFocus()',
    '(blur)': 'onBlur($event)',
    '(pointerdown)': 'byUser = true',
    '(input)': 'byUser = true',
  },
})
export class TouchedOnLeave extends DefaultValueAccessor {
  private readonly frame = inject(DialogFrame, { optional: true });
  private markTouched: () => void = () => {};
  /** The field has the page's focus, also while the window is in the back. */
  private holding = false;
  /** The user put the focus here, or clicked or typed in the field, while it has held it. */
  protected byUser = false;

  // The inherited blur listener then touches nothing: onBlur decides.
  override registerOnTouched(fn: () => void): void {
    this.markTouched = fn;
  }

  protected onFocus(): void {
    if (this.holding) return; // the window came back
    this.holding = true;
    this.byUser = !this.frame?.placingInitialFocus;
  }

  protected onBlur(event: FocusEvent): void {
    const windowLeft = event.relatedTarget === null && !document.hasFocus();
    if (windowLeft) return;
    this.holding = false;
    if (this.byUser) this.markTouched();
  }
}
