import { ChangeDetectionStrategy, Component, OnInit, inject, input, output } from '@angular/core';
import { FormControl, FormGroup, ReactiveFormsModule, Validators } from '@angular/forms';
import { DialogFrame } from '../dialog-frame/dialog-frame';
import { isPlainKey } from '../core/keys';
import { FORM_LOOK } from '../dialog-frame/dialog-look';
import { Profile } from '../models/profile';
import { ProfileManager } from '../services/profile-manager';

/** An account's name and phone number. */
@Component({
  selector: 'app-edit-profile',
  changeDetection: ChangeDetectionStrategy.OnPush,
  imports: [DialogFrame, ReactiveFormsModule],
  host: { '(document:keydown)': 'onDocumentKeyDown($event)' },
  template: `
    <app-dialog-frame initialFocus="#name">
      <h2 [class]="look.title">Editar Perfil</h2>
      <form class="space-y-4" [formGroup]="profileForm" (ngSubmit)="onSubmit()">
        <div>
          <label for="name" [class]="look.label">Nombre del Perfil</label>
          <input id="name" type="text" autocomplete="off" formControlName="name" [class]="look.field" />
        </div>
        <div>
          <label for="number" [class]="look.label">Número de Teléfono (opcional)</label>
          <input id="number" type="text" autocomplete="off" formControlName="number" [class]="look.field" />
        </div>
        <div [class]="look.row">
          <button type="button" [class]="look.cancel" (click)="close.emit()">Cancelar</button>
          <button type="submit" [class]="look.submit" [disabled]="profileForm.invalid">Guardar Cambios</button>
        </div>
      </form>
    </app-dialog-frame>
  `,
})
export class EditProfile implements OnInit {
  private readonly profileManager = inject(ProfileManager);

  readonly profileInput = input.required<Profile>();
  readonly save = output<Profile>();
  readonly close = output<void>();

  readonly profileForm = new FormGroup({
    name: new FormControl('', { nonNullable: true, validators: Validators.required }),
    number: new FormControl('', { nonNullable: true }),
  });

  protected readonly look = FORM_LOOK;

  ngOnInit(): void {
    const { name, number } = this.profileInput();
    this.profileForm.setValue({ name, number: number ?? '' });
  }

  onSubmit(): void {
    if (this.profileForm.invalid) return;
    const { name, number } = this.profileForm.getRawValue();
    // The native side replaces the record whole: start from the store's copy, which has what
    // events brought in while the dialog was open.
    const saved: Profile = { ...this.profileManager.latest(this.profileInput()), name, number };
    if (number === '') delete saved.number;
    this.save.emit(saved);
  }

  protected onDocumentKeyDown(event: KeyboardEvent): void {
    if (isPlainKey(event, 'Escape')) this.close.emit();
  }
}
