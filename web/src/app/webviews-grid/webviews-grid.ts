import { Component } from '@angular/core';

/** The main screen; its header, cards, overlay and dialogs come later. */
@Component({
  selector: 'app-webviews-grid',
  template: `<main class="h-lvh w-full p-4"></main>`,
})
export class WebviewsGrid {}
