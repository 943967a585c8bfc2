import {
  Component,
  DestroyRef,
  ElementRef,
  afterNextRender,
  inject,
  input,
  output,
  viewChild,
} from '@angular/core';
import { makeOutsideInert } from './inert-outside';

/**
 * The common frame of every dialog: a backdrop that centres the panel, the panel's look, and what
 * a modal owes the keyboard. The panel never grows past the window: what does not fit scrolls
 * inside it, so a very long name cannot push the dialog's buttons off screen. While the frame
 * lives nothing outside it can take the focus; it gives the focus to `initialFocus` (a selector
 * inside the panel) or else to the panel itself, and hands it back to where it was when it closes.
 */
@Component({
  selector: 'app-dialog-frame',
  template: `
    <div
      class="fixed inset-0 z-10 flex items-center justify-center bg-black/60"
      data-dialog-backdrop
      (pointerdown)="pressedInPanel = $event.target !== $event.currentTarget"
      (click)="onBackdropClick($event)"
    >
      <div
        #panel
        role="dialog"
        aria-modal="true"
        tabindex="-1"
        class="max-h-[calc(100vh-2rem)] w-full scroll-pb-[5.5rem] overflow-y-auto rounded-lg border border-green-950 bg-[#111714] p-6 text-gray-200 shadow-xl outline-none"
        [class.max-w-md]="!wide()"
        [class.max-w-lg]="wide()"
        (keydown)="onPanelKeyDown($event)"
      >
        <ng-content />
      </div>
    </div>
  `,
})
export class DialogFrame {
  /** The tag manager's panel is wider than the others. */
  readonly wide = input(false);
  readonly initialFocus = input<string | null>(null);
  /** A click on the backdrop itself, not one that started or ended inside the panel. */
  readonly backdropClick = output<void>();

  private readonly host: HTMLElement = inject(ElementRef).nativeElement;
  private readonly panel = viewChild.required<ElementRef<HTMLElement>>('panel');
  // Taken now: by the time the dialog is on screen, the element that opened it may have gone.
  private readonly returnFocusTo = document.activeElement;
  private focusingItself = false;
  /** Where the pointer went down: a press in the panel released on the backdrop is no backdrop click. */
  protected pressedInPanel = false;

  constructor() {
    let releaseOutside = () => {};
    afterNextRender(() => {
      releaseOutside = makeOutsideInert(this.host);
      const panel = this.panel().nativeElement;
      const selector = this.initialFocus();
      const first = selector ? panel.querySelector<HTMLElement>(selector) : null;
      this.focusingItself = true;
      (first ?? panel).focus();
      this.focusingItself = false;
    });
    inject(DestroyRef).onDestroy(() => {
      releaseOutside();
      // After the whole rendering: a dialog below this one may only now have become live again.
      queueMicrotask(() => this.giveFocusBack());
    });
  }

  /** True while the frame itself is moving the focus in, so a dialog can tell it from the user. */
  get placingInitialFocus(): boolean {
    return this.focusingItself;
  }

  // Tab goes round the dialog's own controls: past the last one the engine would send the focus
  // out of the page, where the page's keys (Escape) no longer reach it.
  protected onPanelKeyDown(event: KeyboardEvent): void {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const panel = this.panel().nativeElement;
    const stops = tabStops(panel);
    const active = document.activeElement;
    if (stops.length === 0) {
      event.preventDefault();
      panel.focus();
    } else if (event.shiftKey && (active === stops[0] || active === panel)) {
      event.preventDefault();
      stops[stops.length - 1].focus();
    } else if (!event.shiftKey && active === stops[stops.length - 1]) {
      event.preventDefault();
      stops[0].focus();
    }
  }

  protected onBackdropClick(event: MouseEvent): void {
    const pressedInPanel = this.pressedInPanel;
    this.pressedInPanel = false;
    if (event.target === event.currentTarget && !pressedInPanel) this.backdropClick.emit();
  }

  private giveFocusBack(): void {
    const target = this.returnFocusTo;
    const now = document.activeElement;
    // Someone else has placed the focus since: leave it there.
    if (now && now !== document.body && now.isConnected) return;
    if (!(target instanceof HTMLElement) || !target.isConnected || target.closest('[inert]')) return;
    target.focus();
  }
}

const TAB_STOPS =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The controls Tab stops at inside `root`, in document order (the dialogs hide none of theirs). */
function tabStops(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TAB_STOPS)).filter((e) => e.tabIndex >= 0);
}
