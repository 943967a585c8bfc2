import { Injectable, inject } from '@angular/core';
import { invoke } from '../core/bridge';
import { StateManager } from './state-manager';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const CONTAINER_ID = 'expanded-webview-container';

/** Asks the native side to show and hide the per-profile messaging views. */
@Injectable({ providedIn: 'root' })
export class WebviewController {
  private readonly stateManager = inject(StateManager);

  async showWebview(id: string, { x, y, width, height }: Rect): Promise<void> {
    // Each number by itself, a half upwards: x + width is not rounded as a sum.
    const args = { id, x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };
    try {
      await invoke('show_webview_js_style', args);
    } catch (error) {
      console.error('Error mostrando webview:', error);
      throw error;
    }
  }

  async hideWebview(id: string): Promise<void> {
    try {
      await invoke('hide_webview', { id });
    } catch (error) {
      console.error(`Error ocultando webview ${id}:`, error);
      throw error;
    }
  }

  async collapseAllWebviews(): Promise<void> {
    try {
      await invoke('hide_all_webviews_js_style');
    } catch (error) {
      console.error('Error ocultando webviews:', error);
      throw error;
    }
  }

  getExpandedWebviewContainer(): DOMRect | null {
    return document.getElementById(CONTAINER_ID)?.getBoundingClientRect() ?? null;
  }

  /**
   * Measures the overlay's container and shows the profile's view over it. Resolves true when
   * the show request went out and was answered; false when the overlay no longer waits for this
   * profile, so nothing was sent.
   */
  async showAndLoadWebview(id: string): Promise<boolean> {
    if (this.expanded()?.profileId !== id) return false;
    const rect = this.getExpandedWebviewContainer();
    if (!rect) throw new Error('No se encontró el contenedor de webview expandido');
    const expanded = this.expanded();
    if (expanded?.profileId !== id || expanded.status !== 'loading') return false;
    await this.showWebview(id, { x: rect.left, y: rect.top, width: rect.width, height: rect.height });
    return true;
  }

  /** A page that loads behind a closed overlay, or behind another profile's, is hidden again. */
  async onWebviewLoaded(id: string): Promise<void> {
    if (this.expanded()?.profileId === id) return;
    await this.hideWebview(id);
  }

  private expanded() {
    return this.stateManager.currentState.expandedWebview;
  }
}
