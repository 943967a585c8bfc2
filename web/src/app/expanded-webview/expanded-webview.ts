import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';
import { Profile } from '../models/profile';
import { ExpandedWebviewState } from '../services/state-manager';

/** The placeholder over which the native side lays the profile's messaging view. */
@Component({
  selector: 'app-expanded-webview',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    @if (expandedWebviewState(); as state) {
      <!-- Clicks stop here: nothing under the overlay, nor the document, may act on them. -->
      <div class="fixed inset-0 z-50 bg-black" (click)="$event.stopPropagation()">
        <div class="relative h-full w-full">
          <div class="absolute top-0 right-0 left-0 z-60 flex h-16 items-center bg-zinc-800 px-4 text-white">
            <button
              type="button"
              title="Ir hacia atrás (ESC)"
              class="cursor-pointer rounded bg-zinc-600 px-4 py-2 font-bold text-white transition-colors hover:bg-zinc-700"
              (click)="onCollapse()"
            >
              ⮌
            </button>
            <h2 class="mx-auto text-lg font-bold">
              {{ profileName() }}
              @if (state.status === 'loading') {
                <span class="ml-2 text-sm text-gray-400">(Cargando...)</span>
              }
            </h2>
          </div>
          <div class="absolute top-16 right-4 bottom-4 left-4">
            <div id="expanded-webview-container" class="h-full w-full bg-gray-200"></div>
          </div>
        </div>
      </div>
    }
  `,
})
export class ExpandedWebview {
  readonly expandedWebviewState = input.required<ExpandedWebviewState | null>();
  readonly profiles = input<Profile[]>([]);
  readonly collapse = output<void>();

  readonly profileName = computed(() => {
    const id = this.expandedWebviewState()?.profileId;
    if (!id) return '';
    return this.profiles().find((p) => p.id === id)?.name || 'Perfil desconocido';
  });

  onCollapse(): void {
    this.collapse.emit();
  }
}
