import { ChangeDetectionStrategy, Component, ElementRef, inject, input, output } from '@angular/core';
import { isPlainKey } from '../core/keys';

type Choice = 'edit' | 'manageTags' | 'delete';

/** A card's drop-down menu; closes on any click outside it that reaches the document, and on Escape. */
@Component({
  selector: 'app-profile-menu',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: {
    '(document:click)': 'onDocumentClick($event)',
    '(document:keydown)': 'onDocumentKeyDown($event)',
  },
  template: `
    <div class="absolute right-0 z-10 mt-2 w-48 rounded border border-gray-300 bg-gray-100 shadow-lg">
      <a href="#" class="block px-4 py-2 text-gray-800 hover:bg-gray-200" (click)="choose($event, 'edit')">Editar Cuenta</a>
      <a href="#" class="block px-4 py-2 text-gray-800 hover:bg-gray-200" (click)="choose($event, 'manageTags')">Gestionar Etiquetas</a>
      <a href="#" class="block px-4 py-2 text-gray-800 hover:bg-gray-200" (click)="choose($event, 'delete')">Eliminar Cuenta</a>
    </div>
  `,
})
export class ProfileMenu {
  private readonly host: HTMLElement = inject(ElementRef).nativeElement;
  readonly profileId = input.required<string>();
  readonly edit = output<string>();
  readonly manageTags = output<string>();
  readonly delete = output<string>();
  readonly close = output<void>();

  protected choose(event: Event, choice: Choice): void {
    event.preventDefault();
    this[choice].emit(this.profileId());
    this.close.emit();
  }

  protected onDocumentClick(event: MouseEvent): void {
    if (!this.host.contains(event.target as Node)) this.close.emit();
  }

  protected onDocumentKeyDown(event: KeyboardEvent): void {
    if (isPlainKey(event, 'Escape')) this.close.emit();
  }
}
