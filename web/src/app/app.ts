import { Component, HostListener } from '@angular/core';
import { ToastContainer } from './toast/toast-container';
import { WebviewsGrid } from './webviews-grid/webviews-grid';

/** Key values the engine would take as reload, print, downloads or find-in-page. */
const SWALLOWED: { key: string; ctrl: boolean; shift?: boolean }[] = [
  { key: 'r', ctrl: true },
  { key: 'R', ctrl: true, shift: true },
  { key: 'F5', ctrl: false },
  { key: 'p', ctrl: true },
  { key: 'P', ctrl: true, shift: true },
  { key: 'j', ctrl: true },
  { key: 'f', ctrl: true },
  { key: 'g', ctrl: true },
  { key: 'F3', ctrl: false },
];

@Component({
  selector: 'app-root',
  imports: [WebviewsGrid, ToastContainer],
  template: `
    <main><app-webviews-grid /></main>
    <app-toast-container />
  `,
  // On the document, not on this element: a right-click outside every element's box (the side
  // strips of a page that scrolls) lands on <html>, past this element.
  host: { '(document:contextmenu)': 'onContextMenu($event)' },
})
export class App {
  protected onContextMenu(event: Event): void {
    event.preventDefault();
  }

  @HostListener('window:keydown', ['$event'])
  handleKeyDown(event: KeyboardEvent): void {
    const swallowed = SWALLOWED.some(
      (row) =>
        row.key === event.key &&
        (!row.ctrl || event.ctrlKey) &&
        (!row.shift || event.shiftKey),
    );
    if (swallowed) {
      event.preventDefault();
      event.stopPropagation();
    }
  }
}
