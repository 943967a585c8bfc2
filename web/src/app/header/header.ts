import { ChangeDetectionStrategy, Component, output } from '@angular/core';

@Component({
  selector: 'app-header',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <header class="mx-auto mb-6 max-w-6xl">
      <button type="button" [class]="buttonClass" class="mb-2" (click)="openSettings.emit()">
        <img src="../../assets/settings.svg" alt="" />
      </button>
      <h1 class="mb-4 text-center text-2xl font-bold text-gray-200">Gestión de cuentas de WhatsApp</h1>
      <p class="text-center text-gray-300 sm:mb-6">Haz clic en un perfil para expandir su WhatsApp</p>
    </header>
    <div class="mx-auto mb-4 flex max-w-6xl justify-center sm:justify-start">
      <button type="button" [class]="buttonClass" class="flex items-center gap-2" (click)="addProfile.emit()">
        <span class="text-xl">+</span>Agregar Cuenta
      </button>
    </div>
  `,
})
export class Header {
  readonly openSettings = output<void>();
  readonly addProfile = output<void>();

  protected readonly buttonClass =
    'cursor-pointer rounded-md border border-green-300 bg-green-950 p-2 text-gray-300 transition-colors hover:bg-green-900';
}
