import { Component, computed, input, output } from '@angular/core';

// Whole class names, so the stylesheet generator finds them in this file.
const STYLES: Record<string, { border: string; icon: string }> = {
  success: { border: 'border-green-500', icon: 'text-green-400' },
  error: { border: 'border-red-500', icon: 'text-red-400' },
  warning: { border: 'border-yellow-500', icon: 'text-yellow-400' },
  info: { border: 'border-blue-500', icon: 'text-blue-400' },
};

@Component({
  selector: 'app-toast-notification',
  template: `
    <div
      class="fixed top-4 right-4 z-50 w-full max-w-sm bg-[#111714] border rounded-lg p-4 shadow-lg transition-all duration-300 ease-in-out"
      [class]="style().border"
    >
      <div class="flex items-start">
        <svg
          class="h-6 w-6 shrink-0"
          [class]="style().icon"
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          stroke-width="2"
          stroke-linecap="round"
          stroke-linejoin="round"
          aria-hidden="true"
        >
          @switch (type()) {
            @case ('success') {
              <circle cx="12" cy="12" r="9" />
              <path d="m8 12.5 2.5 2.5L16 9.5" />
            }
            @case ('error') {
              <circle cx="12" cy="12" r="9" />
              <path d="m9 9 6 6m0-6-6 6" />
            }
            @case ('warning') {
              <path d="M10.3 4.2 2.6 17.5A2 2 0 0 0 4.3 20.5h15.4a2 2 0 0 0 1.7-3L13.7 4.2a2 2 0 0 0-3.4 0Z" />
              <path d="M12 9.5v4m0 3.5h.01" />
            }
            @default {
              <circle cx="12" cy="12" r="9" />
              <path d="M12 11v5.5m0-9h.01" />
            }
          }
        </svg>
        <div class="ml-3 w-0 flex-1 pt-0.5 wrap-anywhere">
          <p class="text-sm font-medium text-gray-200">{{ title() }}</p>
          @if (message()) {
            <p class="mt-1 text-sm text-gray-400">{{ message() }}</p>
          }
        </div>
        <div class="ml-4 flex shrink-0">
          <button
            type="button"
            class="inline-flex text-gray-400 hover:text-gray-300 focus:outline-none"
            (click)="close.emit()"
          >
            <svg
              class="h-5 w-5"
              viewBox="0 0 20 20"
              fill="none"
              stroke="currentColor"
              stroke-width="2"
              stroke-linecap="round"
              aria-hidden="true"
            >
              <path d="m5 5 10 10M15 5 5 15" />
            </svg>
          </button>
        </div>
      </div>
    </div>
  `,
})
export class ToastNotification {
  readonly title = input.required<string>();
  readonly message = input('');
  readonly type = input('info');
  readonly close = output<void>();

  protected readonly style = computed(() => STYLES[this.type()] ?? STYLES['info']);
}
