// The real main screen in a unit test, over the fake bridge: for the dialogs, which act only
// through the screen's view state and its stores.
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { expect, vi } from 'vitest';
import { WebviewsGrid } from '../app/webviews-grid/webviews-grid';
import { StateManager } from '../app/services/state-manager';
import { ToastService, Toast } from '../app/services/toast.service';
import type { GlobalTag } from '../app/models/tag';
import type { Profile } from '../app/models/profile';
import { FakeBridge, installFakeBridge, settle } from './fake-bridge';

export interface MainScreen {
  bridge: FakeBridge;
  fixture: ComponentFixture<WebviewsGrid>;
  element: HTMLElement;
  state: StateManager;
  toasts: () => Pick<Toast, 'type' | 'title' | 'message'>[];
  /** The program's commands sent since the screen settled, as { command, args }. */
  sent: () => { command: string; args: unknown }[];
  /** Lets answers, renderings and after-render hooks run. */
  stable: () => Promise<void>;
  /** Runs a change in the framework's zone, as a user's event would, and lets it render. */
  act: (change: () => void) => Promise<void>;
  destroy: () => void;
}

export async function until(check: () => boolean): Promise<void> {
  for (let i = 0; i < 50 && !check(); i++) await settle();
  expect(check()).toBe(true);
}

export async function renderMainScreen(profiles: Profile[], tags: GlobalTag[] = []): Promise<MainScreen> {
  const bridge = installFakeBridge();
  bridge.answer('get_profiles', { result: profiles });
  bridge.answer('get_tags', { result: tags });
  vi.stubGlobal('fetch', async () => ({ ok: false }));
  // An unread account's event plays the sound, which the test's document cannot.
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue();
  const state = TestBed.inject(StateManager);
  const toastService = TestBed.inject(ToastService);
  let toasts: Toast[] = [];
  toastService.toasts$.subscribe((list) => (toasts = list));
  const fixture = TestBed.createComponent(WebviewsGrid);
  // Attached, so that focus and the walk up to the body behave as in the page.
  document.body.appendChild(fixture.nativeElement);
  fixture.autoDetectChanges();
  const element: HTMLElement = fixture.nativeElement;
  await until(
    () =>
      bridge.listeners.length === 3 &&
      element.querySelectorAll('[data-profile-id]').length === profiles.length &&
      (profiles.length === 0 || bridge.calls.some((c) => c.command === 'get_tags')),
  );
  await settle();
  bridge.calls.length = 0;
  // Not whenStable: a toast's timer would hold that back for its whole duration.
  const stable = async () => {
    for (let i = 0; i < 3; i++) await settle();
  };
  return {
    bridge,
    fixture,
    element,
    state,
    toasts: () => toasts.map(({ type, title, message }) => ({ type, title, message })),
    sent: () => bridge.commands(),
    stable,
    act: async (change) => {
      fixture.ngZone!.run(change);
      await stable();
    },
    destroy: () => {
      fixture.destroy();
      fixture.nativeElement.remove();
      delete window.__CORVANE__;
    },
  };
}

/** A key press as the document's listeners see it. */
export function press(key: string, modifiers: KeyboardEventInit = {}, target: EventTarget = document.activeElement ?? document.body): void {
  target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers }));
}

/** Types a value into a field the way the browser reports it. */
export function type(field: HTMLInputElement, value: string): void {
  field.value = value;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

/** The button of a dialog whose text is `text`, in the topmost dialog that has one. */
export function button(root: ParentNode, text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll<HTMLButtonElement>('button')).filter(
    (b) => b.textContent?.trim() === text,
  );
  if (found.length === 0) throw new Error(`no button ${text}`);
  return found[found.length - 1];
}
