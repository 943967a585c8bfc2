import { Component, inject } from '@angular/core';
import { AsyncPipe } from '@angular/common';
import { ToastService } from '../services/toast.service';
import { ToastNotification } from './toast-notification';

@Component({
  selector: 'app-toast-container',
  imports: [AsyncPipe, ToastNotification],
  template: `
    @for (toast of toastService.toasts$ | async; track toast.id) {
      <app-toast-notification
        [title]="toast.title"
        [message]="toast.message || ''"
        [type]="toast.type"
        (close)="toastService.remove(toast.id)"
      />
    }
  `,
})
export class ToastContainer {
  protected readonly toastService = inject(ToastService);
}
