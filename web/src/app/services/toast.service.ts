import { Injectable } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';

export type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface Toast {
  id: string;
  title: string;
  message?: string;
  type: ToastType;
  duration: number;
}

export interface ToastOptions {
  title: string;
  message?: string;
  type: ToastType;
  duration?: number;
}

const DEFAULT_DURATION = 5000;

/** The short notices of the top right corner, each removed by its own timer unless it lasts. */
@Injectable({ providedIn: 'root' })
export class ToastService {
  private readonly toastsSubject = new BehaviorSubject<Toast[]>([]);
  readonly toasts$: Observable<Toast[]> = this.toastsSubject.asObservable();

  show({ title, message, type, duration = DEFAULT_DURATION }: ToastOptions): void {
    const id = Date.now().toString() + Math.random().toString(36).substring(2, 11);
    this.toastsSubject.next([...this.toastsSubject.value, { id, title, message, type, duration }]);
    if (duration > 0) {
      setTimeout(() => this.remove(id), duration);
    }
  }

  remove(id: string): void {
    this.toastsSubject.next(this.toastsSubject.value.filter((t) => t.id !== id));
  }

  success(title: string, message?: string, duration?: number): void {
    this.show({ title, message, type: 'success', duration });
  }

  error(title: string, message?: string, duration?: number): void {
    this.show({ title, message, type: 'error', duration });
  }

  warning(title: string, message?: string, duration?: number): void {
    this.show({ title, message, type: 'warning', duration });
  }

  info(title: string, message?: string, duration?: number): void {
    this.show({ title, message, type: 'info', duration });
  }
}
