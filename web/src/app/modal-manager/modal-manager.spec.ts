import { MainScreen, button, press, renderMainScreen, type, until } from '../../testing/main-screen';
import { profile } from '../../testing/profiles';

const ANA = profile('a', { name: 'Ana', number: '600111222', tags: ['t1'], muted: true });
const BETO = profile('b', { name: 'Beto' });

describe('app-modal-manager and its dialogs', () => {
  let screen: MainScreen;
  let element: HTMLElement;
  let errors: ReturnType<typeof vi.spyOn>;

  beforeEach(async () => {
    localStorage.clear();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    screen = await renderMainScreen([ANA, BETO]);
    element = screen.element;
  });
  afterEach(() => {
    screen.destroy();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  const dialog = (selector: string) => element.querySelector<HTMLElement>(selector);
  const field = (id: string) => element.querySelector<HTMLInputElement>(`#${id}`)!;
  const backdrop = (selector: string) => dialog(selector)!.querySelector<HTMLElement>('[data-dialog-backdrop]')!;
  const panel = (selector: string) => dialog(selector)!.querySelector<HTMLElement>('[role=dialog]')!;
  const headerButton = (text: string) =>
    Array.from(element.querySelectorAll<HTMLButtonElement>('app-header button')).find((b) =>
      b.textContent!.includes(text),
    )!;
  const settingsButton = () => element.querySelector<HTMLButtonElement>('app-header button')!;

  /** A click as a user makes it: the pointer goes down on the target, which takes the focus. */
  function userClick(target: HTMLElement) {
    target.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    target.focus();
    target.click();
  }

  describe('add account', () => {
    const errorLine = () => dialog('app-add-profile')?.querySelector('p.text-red-500')?.textContent ?? null;
    const submit = () => button(element, 'Agregar Cuenta');

    async function openAdd() {
      headerButton('Agregar Cuenta').focus();
      headerButton('Agregar Cuenta').click();
      await screen.stable();
      expect(dialog('app-add-profile')).not.toBeNull();
    }

    it('opens with the focus in the name field, and a click on the button of the fresh form sends nothing and shows no error', async () => {
      await openAdd();
      expect(document.activeElement).toBe(field('profileName'));
      // The button takes the focus from the field before its click.
      submit().focus();
      submit().click();
      await screen.stable();
      expect(screen.sent()).toEqual([]);
      expect(errorLine()).toBeNull();
      expect(submit().disabled).toBe(false);
      expect(dialog('app-add-profile')).not.toBeNull();
    });

    it.each([
      ['the name field visited and left empty', ['profileName'], '', true],
      ['the name typed and wiped', ['profileName'], 'x', true],
      ['only the phone field visited', ['profileNumber'], '', false],
    ])('%s: the button is disabled; error line shown: %s', async (_case, visited, typedThenWiped, errorShown) => {
      await openAdd();
      for (const id of visited) {
        userClick(field(id));
        if (typedThenWiped) {
          type(field(id), typedThenWiped);
          type(field(id), '');
        }
      }
      submit().focus();
      await screen.stable();
      expect(submit().disabled).toBe(true);
      expect(errorLine()).toBe(errorShown ? '¡Ojo! El nombre es obligatorio.' : null);

      // A name clears both.
      type(field('profileName'), 'Ana');
      await screen.stable();
      expect(submit().disabled).toBe(false);
      expect(errorLine()).toBeNull();
    });

    it.each([
      ['   ', '', { name: '   ' }],
      [' Ana ', ' 600 111 ', { name: ' Ana ', number: ' 600 111 ' }],
    ])('name %j and number %j go out as %j; the dialog closes when the answer comes', async (name, number, args) => {
      await openAdd();
      screen.bridge.answer('add_profile', { hold: true });
      type(field('profileName'), name);
      type(field('profileNumber'), number);
      submit().click();
      await screen.stable();
      expect(screen.sent()).toEqual([{ command: 'add_profile', args }]);
      expect(dialog('app-add-profile')).not.toBeNull();

      screen.bridge.release('add_profile', { result: [ANA, BETO, profile('c', { name })] });
      await screen.stable();
      expect(dialog('app-add-profile')).toBeNull();
      expect(element.querySelectorAll('[data-profile-id]')).toHaveLength(3);
      expect(screen.toasts()).toEqual([]);
    });

    it('closes on a failure too, with the list as it was', async () => {
      await openAdd();
      screen.bridge.answer('add_profile', { error: 'failed to write to profiles.json: EIO' });
      type(field('profileName'), 'Ana');
      submit().click();
      await until(() => dialog('app-add-profile') === null);
      expect(element.querySelectorAll('[data-profile-id]')).toHaveLength(2);
      expect(screen.toasts()).toEqual([]);
      expect(errors).toHaveBeenCalledWith('Error adding profile:', 'failed to write to profiles.json: EIO');
    });

    it('stays open on a backdrop click and on Escape; "Cancelar" closes it and sends nothing', async () => {
      await openAdd();
      backdrop('app-add-profile').click();
      press('Escape');
      await screen.stable();
      expect(dialog('app-add-profile')).not.toBeNull();
      button(element, 'Cancelar').click();
      await screen.stable();
      expect(dialog('app-add-profile')).toBeNull();
      expect(screen.sent()).toEqual([]);
    });
  });

  describe('edit account', () => {
    const save = () => button(element, 'Guardar Cambios');

    async function openEdit(p = ANA) {
      await screen.act(() => screen.state.setEditingProfile(p));
      expect(dialog('app-edit-profile')).not.toBeNull();
    }

    it('is filled from the profile, and saves the name and number typed over the rest of it', async () => {
      await openEdit();
      expect([field('name').value, field('number').value]).toEqual(['Ana', '600111222']);
      expect(document.activeElement).toBe(field('name'));
      type(field('name'), 'Ana María');
      save().click();
      await screen.stable();
      expect(screen.sent()).toEqual([{ command: 'update_profile', args: { profile: { ...ANA, name: 'Ana María' } } }]);
    });

    it('sends the profile without a number when the number is cleared', async () => {
      await openEdit();
      type(field('number'), '');
      save().click();
      await screen.stable();
      const { number: _gone, ...rest } = ANA;
      const [{ args }] = screen.sent() as { args: { profile: object } }[];
      expect(args.profile).toEqual({ ...rest, name: 'Ana' });
      expect('number' in args.profile).toBe(false);
    });

    it('disables "Guardar Cambios" as soon as the name is empty, untouched or not', async () => {
      await openEdit();
      type(field('name'), '');
      await screen.stable();
      expect(save().disabled).toBe(true);
      expect(dialog('app-edit-profile')!.textContent).not.toContain('obligatorio');
      type(field('name'), ' ');
      await screen.stable();
      expect(save().disabled).toBe(false);
    });

    it('keeps what an event brought in while it was open: only its own fields change', async () => {
      await openEdit();
      const updated = { ...ANA, unread: true, is_logged_in: false, last_notification_date: '2026-12-17T10:00:00+01:00' };
      screen.bridge.emit('profile-updated', updated);
      type(field('name'), 'Ana María');
      type(field('number'), '');
      save().click();
      await screen.stable();
      const { number: _gone, ...rest } = updated;
      expect(screen.sent()).toEqual([{ command: 'update_profile', args: { profile: { ...rest, name: 'Ana María' } } }]);
    });

    it.each([
      ['Escape', {}, true],
      ['Shift+Escape', { shiftKey: true }, false],
      ['Ctrl+Escape', { ctrlKey: true }, false],
      ['Alt+Escape', { altKey: true }, false],
      ['Meta+Escape', { metaKey: true }, false],
    ])('%s anywhere in the page closes it without saving: %s', async (_name, modifiers, closes) => {
      await openEdit();
      type(field('name'), 'Otro');
      press('Escape', modifiers, document.body);
      await screen.stable();
      expect(dialog('app-edit-profile') === null).toBe(closes);
      expect(screen.sent()).toEqual([]);
    });

    it('stays open on a backdrop click', async () => {
      await openEdit();
      backdrop('app-edit-profile').click();
      await screen.stable();
      expect(dialog('app-edit-profile')).not.toBeNull();
    });

    it('starts afresh at every opening', async () => {
      await openEdit();
      type(field('name'), 'borrador');
      button(element, 'Cancelar').click();
      await screen.stable();
      await openEdit(BETO);
      expect([field('name').value, field('number').value]).toEqual(['Beto', '']);
    });
  });

  describe('account deletion', () => {
    async function openDelete() {
      await screen.act(() => screen.state.setProfileToDelete(ANA));
    }
    const confirmation = () => dialog('app-confirmation-modal');

    it('asks by name, and removes the account, closing when the answer comes', async () => {
      await openDelete();
      expect(confirmation()!.querySelector('h2')!.textContent).toBe('Confirmar Eliminación');
      expect(confirmation()!.querySelector('h2 + div')!.textContent).toBe(
        '¿Estás seguro de eliminar la cuenta: Ana? Esta acción no se pude deshacer.',
      );
      expect(Array.from(confirmation()!.querySelectorAll('button')).map((b) => b.textContent!.trim())).toEqual([
        'Cancelar',
        'Eliminar',
      ]);
      expect(document.activeElement).toBe(panel('app-confirmation-modal'));

      screen.bridge.answer('remove_profile', { hold: true });
      button(element, 'Eliminar').click();
      await screen.stable();
      expect(screen.sent()).toEqual([{ command: 'remove_profile', args: { id: 'a' } }]);
      expect(confirmation()).not.toBeNull();
      screen.bridge.release('remove_profile', { result: [BETO] });
      await screen.stable();
      expect(confirmation()).toBeNull();
      expect(element.querySelectorAll('[data-profile-id]')).toHaveLength(1);
    });

    it.each([
      ['"Cancelar"', () => button(element, 'Cancelar').click()],
      ['Escape', () => press('Escape')],
    ])('%s closes it and removes nothing', async (_name, act) => {
      await openDelete();
      act();
      await screen.stable();
      expect(confirmation()).toBeNull();
      expect(screen.sent()).toEqual([]);
    });

    it('stays open on Ctrl+Escape and on a backdrop click', async () => {
      await openDelete();
      press('Escape', { ctrlKey: true });
      backdrop('app-confirmation-modal').click();
      await screen.stable();
      expect(confirmation()).not.toBeNull();
    });
  });

  describe('settings', () => {
    const slider = () => field('volume');

    async function openSettings() {
      settingsButton().click();
      await screen.stable();
      expect(dialog('app-settings')).not.toBeNull();
    }

    it.each([
      [null, '1'],
      ['0.3', '0.3'],
    ])('with %j stored the slider starts at %s', async (stored, value) => {
      if (stored !== null) localStorage.setItem('notificationVolume', stored);
      await openSettings();
      expect(slider().value).toBe(value);
      expect([slider().min, slider().max, slider().step]).toEqual(['0', '1', '0.1']);
    });

    it('stores every step of the slider at once', async () => {
      await openSettings();
      type(slider(), '0.7');
      expect(localStorage.getItem('notificationVolume')).toBe('0.7');
      type(slider(), '0');
      expect(localStorage.getItem('notificationVolume')).toBe('0');
    });

    it('closes on the backdrop and on "Close", not on the panel or on Escape', async () => {
      await openSettings();
      panel('app-settings').click();
      slider().click();
      press('Escape');
      await screen.stable();
      expect(dialog('app-settings')).not.toBeNull();
      backdrop('app-settings').click();
      await screen.stable();
      expect(dialog('app-settings')).toBeNull();

      await openSettings();
      button(element, 'Close').click();
      await screen.stable();
      expect(dialog('app-settings')).toBeNull();
      expect(screen.state.currentState.settingsOpen).toBe(false);
    });
  });

  describe('the keyboard while a dialog is open', () => {
    const inert = () =>
      ['app-expanded-webview', 'app-header', 'app-profile-grid', 'app-toast-container']
        .filter((s) => document.querySelector(s)?.closest('[inert]'));

    it('reaches nothing outside the dialog, and comes back to the button that opened it', async () => {
      const opener = settingsButton();
      opener.focus();
      opener.click();
      await screen.stable();
      expect(document.activeElement).toBe(field('volume'));
      expect(inert()).toEqual(['app-expanded-webview', 'app-header', 'app-profile-grid']);

      backdrop('app-settings').click();
      await screen.stable();
      expect(inert()).toEqual([]);
      expect(document.activeElement).toBe(opener);
    });

    it('goes round the dialog\'s controls with Tab and Shift+Tab, skipping a disabled button', async () => {
      await screen.act(() => screen.state.setEditingProfile(ANA));
      const [cancel, save] = [button(element, 'Cancelar'), button(element, 'Guardar Cambios')];
      save.focus();
      press('Tab');
      expect(document.activeElement).toBe(field('name'));
      press('Tab', { shiftKey: true });
      expect(document.activeElement).toBe(save);

      type(field('name'), '');
      await screen.stable();
      cancel.focus();
      press('Tab');
      expect(document.activeElement).toBe(field('name'));
    });

        it('leaves inert what was inert before the dialog opened', async () => {
      const overlay = element.querySelector('app-expanded-webview')!;
      overlay.setAttribute('inert', '');
      await screen.act(() => screen.state.setProfileToDelete(ANA));
      await screen.act(() => screen.state.setProfileToDelete(null));
      expect(overlay.hasAttribute('inert')).toBe(true);
      expect(inert()).toEqual(['app-expanded-webview']);
    });
  });
});
