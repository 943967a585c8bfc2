import { ComponentFixture, TestBed } from '@angular/core/testing';
import { WebviewsGrid } from './webviews-grid';
import { StateManager } from '../services/state-manager';
import { ProfileManager } from '../services/profile-manager';
import { FakeBridge, installFakeBridge, settle } from '../../testing/fake-bridge';
import { until } from '../../testing/main-screen';
import { profile } from '../../testing/profiles';

describe('app-webviews-grid', () => {
  let bridge: FakeBridge;
  let fixture: ComponentFixture<WebviewsGrid>;
  let element: HTMLElement;
  let state: StateManager;
  let errors: ReturnType<typeof vi.spyOn>;

  beforeEach(async () => {
    bridge = installFakeBridge();
    bridge.answer('get_profiles', { result: [profile('a', { name: 'Ana' }), profile('b', { name: 'Beto' })] });
    bridge.answer('get_tags', { result: [] });
    vi.stubGlobal('fetch', async () => ({ ok: false }));
    vi.spyOn(console, 'log').mockImplementation(() => {});
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    state = TestBed.inject(StateManager);
    fixture = TestBed.createComponent(WebviewsGrid);
    element = fixture.nativeElement;
    fixture.autoDetectChanges();
    await until(() => bridge.listeners.length === 3 && cards().length === 2);
    bridge.calls.length = 0;
  });
  afterEach(() => {
    fixture.destroy();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    delete window.__CORVANE__;
  });

  const cards = () => Array.from(element.querySelectorAll<HTMLElement>('[data-profile-id]'));
  const card = (id: string) => element.querySelector<HTMLElement>(`[data-profile-id="${id}"]`)!;
  const heading = () => element.querySelector('app-expanded-webview h2')?.textContent?.replace(/\s+/g, ' ').trim() ?? null;
  const sent = () => bridge.commands().map((c) => `${c.command} ${(c.args as { id?: string }).id ?? ''}`.trim());
  const expanded = () => state.currentState.expandedWebview;

  /** Clicks a card and waits until its show request has gone out, held until released. */
  async function open(id: string) {
    const requests = () => sent().filter((c) => c === `show_webview_js_style ${id}`).length;
    const before = requests();
    bridge.answer('show_webview_js_style', { hold: true });
    card(id).querySelector<HTMLElement>('p:last-child')!.click();
    await until(() => requests() > before);
  }

  function back() {
    element.querySelector<HTMLElement>('button[title="Ir hacia atrás (ESC)"]')!.click();
  }

  async function answerShow(answer: { result: null } | { error: string } = { result: null }) {
    bridge.release('show_webview_js_style', answer);
    await settle();
    await fixture.whenStable();
  }

  describe('the open flow', () => {
    it('shows the overlay loading, sends the show request once rendered, and marks it visible on the answer', async () => {
      await open('a');
      expect(heading()).toBe('Ana (Cargando...)');
      expect(element.querySelector('#expanded-webview-container')).not.toBeNull();
      await answerShow();
      expect(heading()).toBe('Ana');
      expect(expanded()).toEqual({ profileId: 'a', status: 'visible' });
      expect(sent()).toEqual(['show_webview_js_style a']);
    });

    it('closes the overlay when the native side refuses to show the view', async () => {
      await open('a');
      await answerShow({ error: 'Profile not found' });
      expect(expanded()).toBeNull();
      expect(heading()).toBeNull();
      expect(sent()).toEqual(['show_webview_js_style a', 'hide_all_webviews_js_style']);
      expect(errors.mock.calls).toEqual([
        ['Error mostrando webview:', 'Profile not found'],
        ['Fallo al expandir el webview, colapsando.', 'Profile not found'],
      ]);
    });

    it('sends nothing when the overlay is closed before it was measured', async () => {
      card('a').querySelector<HTMLElement>('p:last-child')!.click();
      back();
      await settle();
      await settle();
      expect(sent()).toEqual(['hide_all_webviews_js_style']);
      expect(expanded()).toBeNull();
    });
  });

  describe('an answer that comes after the overlay moved on', () => {
    it('hides the view when the overlay has closed meanwhile', async () => {
      await open('a');
      back();
      await answerShow();
      expect(expanded()).toBeNull();
      expect(sent()).toEqual(['show_webview_js_style a', 'hide_all_webviews_js_style', 'hide_webview a']);
    });

    it('hides the view, and leaves the other profile loading until its own answer, when another opened', async () => {
      await open('a');
      back();
      await open('b');
      await answerShow(); // a's
      expect(expanded()).toEqual({ profileId: 'b', status: 'loading' });
      expect(heading()).toBe('Beto (Cargando...)');
      await answerShow(); // b's
      expect(expanded()).toEqual({ profileId: 'b', status: 'visible' });
      expect(sent()).toEqual([
        'show_webview_js_style a',
        'hide_all_webviews_js_style',
        'show_webview_js_style b',
        'hide_webview a',
      ]);
    });

    it('keeps the view when its own profile was opened again', async () => {
      await open('a');
      back();
      await open('a');
      await answerShow();
      expect(expanded()).toEqual({ profileId: 'a', status: 'visible' });
      await answerShow();
      expect(expanded()).toEqual({ profileId: 'a', status: 'visible' });
      expect(sent()).toEqual(['show_webview_js_style a', 'hide_all_webviews_js_style', 'show_webview_js_style a']);
    });
  });

  it('closes with the back button without waiting for the hide request, and logs its failure again', async () => {
    await open('a');
    await answerShow();
    bridge.answer('hide_all_webviews_js_style', { hold: true });
    back();
    await fixture.whenStable();
    expect(heading()).toBeNull();
    bridge.release('hide_all_webviews_js_style', { error: 'Main window not found' });
    await settle();
    expect(errors.mock.calls).toEqual([['Error ocultando webviews:', 'Main window not found'], ['Main window not found']]);
  });

  describe('native events render at once', () => {
    it('a title fills the card of that profile', () => {
      bridge.emit('title-changed', ['b', '(2) Chats']);
      expect(card('b').textContent).toContain('(2) Chats');
      expect(card('b').querySelector('.animate-pulse')?.textContent?.trim()).toBe('2');
      expect(card('a').textContent).toContain('Cargando...');
    });

    it('a profile replaces its card; one the page does not list changes nothing', () => {
      bridge.emit('profile-updated', profile('a', { name: 'Ana María', is_logged_in: false }));
      bridge.emit('profile-updated', profile('zzz', { name: 'Nadie' }));
      expect(cards().map((c) => c.querySelector('h3')!.textContent)).toEqual(['Ana María', 'Beto']);
      expect(card('a').classList).toContain('border-red-400');
    });

    it('a card untouched by the event still follows the calendar day: "Hoy" turns into "Ayer"', () => {
      vi.useFakeTimers({ toFake: ['Date'] });
      try {
        vi.setSystemTime(new Date(2026, 0, 31, 23, 50));
        const seen = new Date(2026, 0, 31, 9, 5).toISOString();
        bridge.emit('profile-updated', profile('a', { name: 'Ana', last_notification_date: seen }));
        expect(card('a').textContent).toContain('Última notificación: Hoy, 09:05');
        vi.setSystemTime(new Date(2026, 1, 1, 0, 10));
        bridge.emit('title-changed', ['b', 'Chats']);
        expect(card('a').textContent).toContain('Última notificación: Ayer, 09:05');
      } finally {
        vi.useRealTimers();
      }
    });
  });

  describe('the card menus and the mute button', () => {
    it.each([
      ['Editar Cuenta', 'editingProfile'],
      ['Eliminar Cuenta', 'profileToDelete'],
      ['Gestionar Etiquetas', 'taggingProfile'],
    ] as const)('"%s" puts the profile in %s without opening the overlay', async (entry, field) => {
      card('b').querySelector<HTMLElement>('button[title="Abrir menú"]')!.click();
      await fixture.whenStable();
      const link = Array.from(card('b').querySelectorAll('a')).find((a) => a.textContent === entry)!;
      link.click();
      await fixture.whenStable();
      expect(state.currentState[field]?.name).toBe('Beto');
      expect(card('b').querySelector('app-profile-menu')).toBeNull();
      expect(expanded()).toBeNull();
      expect(sent()).toEqual([]);
    });

    it('shows the flipped flag at once and the old one again when the native side refuses', async () => {
      bridge.answer('update_profile', { hold: true });
      const button = card('a').querySelector<HTMLElement>('button[title="Click para Silenciar"]')!;
      button.click();
      await fixture.whenStable();
      expect(button.textContent?.trim()).toBe('🔕');
      expect(button.title).toBe('Click para Activar Sonido');
      bridge.release('update_profile', { error: 'disk full' });
      await until(() => button.textContent?.trim() === '🔔');
      expect(expanded()).toBeNull();
    });
  });

  describe('the dialogs\' outcomes', () => {
    it.each([
      ['onAddProfile', (g: WebviewsGrid) => g.onAddProfile({ name: 'Ana' }), 'add_profile', 'Error adding profile:', { addProfileModalOpen: true }, { addProfileModalOpen: false }],
      ['onSaveProfile', (g: WebviewsGrid) => g.onSaveProfile(profile('a')), 'update_profile', 'Error updating profile:', { editingProfile: profile('a'), taggingProfile: profile('b') }, { editingProfile: null, taggingProfile: null }],
      ['onConfirmDelete', (g: WebviewsGrid) => g.onConfirmDelete(), 'remove_profile', 'Error removing profile:', { profileToDelete: profile('a') }, { profileToDelete: null }],
    ])('%s closes its dialog after a failure, which is logged by the store and the screen', async (_name, run, command, text, before, after) => {
      state.setState(before);
      bridge.answer(command, { error: 'disk full' });
      await run(fixture.componentInstance);
      expect(state.currentState).toMatchObject(after);
      expect(errors.mock.calls).toEqual([[text, 'disk full'], [text, 'disk full']]);
      expect(cards()).toHaveLength(2);
    });

    // Cancelled while the command was out and opened again: the late answer is not this showing's.
    it.each([
      ['onAddProfile', (g: WebviewsGrid) => g.onAddProfile({ name: 'Ana' }), 'add_profile', { addProfileModalOpen: true }, { addProfileModalOpen: false }],
      ['onSaveProfile from the edit dialog', (g: WebviewsGrid) => g.onSaveProfile(profile('a')), 'update_profile', { editingProfile: profile('a') }, { editingProfile: null }],
      ['onSaveProfile from the tag dialog', (g: WebviewsGrid) => g.onSaveProfile(profile('a')), 'update_profile', { taggingProfile: profile('a') }, { taggingProfile: null }],
      ['onConfirmDelete', (g: WebviewsGrid) => g.onConfirmDelete(), 'remove_profile', { profileToDelete: profile('a') }, { profileToDelete: null }],
    ])('%s: the late answer leaves the showing opened since alone; the store takes its list', async (_name, run, command, open, closed) => {
      state.setState(open);
      bridge.answer(command, { hold: true });
      const answered = run(fixture.componentInstance);
      await settle();
      state.setState(closed);
      state.setState(open);
      bridge.release(command, { result: [profile('a'), profile('b'), profile('c')] });
      await answered;
      expect(state.currentState).toMatchObject(open);
      await fixture.whenStable();
      expect(cards()).toHaveLength(3);
    });

    it('sends no removal without a profile to delete', async () => {
      await fixture.componentInstance.onConfirmDelete();
      expect(sent()).toEqual([]);
    });
  });

  it('opens the settings and the add dialog from the header', () => {
    const [settings, add] = Array.from(element.querySelectorAll<HTMLElement>('app-header button'));
    settings.click();
    add.click();
    expect(state.currentState).toMatchObject({ settingsOpen: true, addProfileModalOpen: true, expandedWebview: null });
  });

  it('ends its event subscriptions when destroyed', async () => {
    fixture.destroy();
    await settle();
    expect(bridge.listeners).toEqual([]);
    expect(bridge.callbacks.size).toBe(0);
  });
});
