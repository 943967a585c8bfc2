import { ChangeDetectionStrategy, Component, output } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { DialogFrame } from '../dialog-frame/dialog-frame';
import { FORM_LOOK } from '../dialog-frame/dialog-look';
import { TouchedOnLeave } from '../dialog-frame/touched-on-leave';

export interface NewProfile {
  name: string;
  number?: string;
}

/** A new account: a name (spaces alone count) and an optional phone number. */
@Component({
  selector: 'app-add-profile',
  changeDetection: ChangeDetectionStrategy.OnPush,
  imports: [DialogFrame, ReactiveFormsModule, TouchedOnLeave],
  template: `
    <app-dialog-frame initialFocus="#profileName">
      <form class="space-y-4" [formGroup]="profileForm" (ngSubmit)="onSubmit()">
        <h2 [class]="look.title">Agregar Nueva Cuenta</h2>
        <div>
          <label for="profileName" [class]="look.label">Nombre de la cuenta</label>
          <input
            id="profileName"
            type="text"
            autocomplete="off"
            placeholder="Ej: Cuenta de trabajo"
            formControlName="name"
            appTouchedOnLeave
            [class]="look.field"
          />
          @if (profileForm.controls.name.invalid && profileForm.controls.name.touched) {
            <p class="mt-2 text-sm text-red-500"><span class="font-medium">¡Ojo!</span> El nombre es obligatorio.</p>
          }
        </div>
        <div>
          <label for="profileNumber" class="mb-2 block text-sm font-medium text-zinc-300">Número de teléfono (opcional)</label>
          <input
            id="profileNumber"
            type="text"
            autocomplete="off"
            placeholder="Ej: 5512345678"
            formControlName="number"
            appTouchedOnLeave
            class="w-full rounded-lg border border-zinc-800 bg-zinc-700 p-2.5 text-sm text-white focus:border-green-500 focus:outline-none"
          />
        </div>
        <div [class]="look.row">
          <button type="button" [class]="look.cancel" (click)="close.emit()">Cancelar</button>
          <button type="submit" [class]="look.submit" [disabled]="profileForm.invalid && profileForm.touched">
            Agregar Cuenta
          </button>
        </div>
      </form>
    </app-dialog-frame>
  `,
})
export class AddProfile {
  readonly close = output<void>();
  readonly add = output<NewProfile>();

  readonly profileForm = new FormGroup({
    name: new FormControl('', { nonNullable: true, validators: Validators.required }),
    number: new FormControl('', { nonNullable: true }),
  });

  protected readonly look = FORM_LOOK;

  onSubmit(): void {
    if (this.profileForm.invalid) return;
    const { name, number } = this.profileForm.getRawValue();
    this.add.emit(number === '' ? { name } : { name, number });
  }
}
