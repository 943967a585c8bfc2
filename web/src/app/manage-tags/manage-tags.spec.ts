import { TestBed } from '@angular/core/testing';
import { randomColor } from './manage-tags';
import { TagManager } from '../services/tag-manager';
import { MainScreen, button, press, renderMainScreen, type } from '../../testing/main-screen';
import { profile } from '../../testing/profiles';

const TAGS = [
  { id: 't1', name: 'Trabajo', color: '#2563eb' },
  { id: 't2', name: 'Ventas', color: '#d97706' },
  { id: 't3', name: 'Familia', color: '#9333ea' },
];
// 'gone' names no tag: it shows nowhere and goes back as it is.
const ANA = profile('a', { name: 'Ana', tags: ['t1', 'gone'] });

describe('randomColor', () => {
  afterEach(() => vi.restoreAllMocks());

  it('draws six digits of "0123456789ABCDEF", each from a random number in [0, 1) times 16 rounded down', () => {
    const draws = [0, 0.0625, 0.5, 0.9375, 0.9999999, 0.3];
    vi.spyOn(Math, 'random').mockImplementation(() => draws.shift()!);
    expect(randomColor()).toBe('#018FF4');
  });

  it('differs from one drawing to the next', () => {
    const colours = new Set(Array.from({ length: 20 }, randomColor));
    for (const c of colours) expect(c).toMatch(/^#[0-9A-F]{6}$/);
    expect(colours.size).toBeGreaterThan(15);
  });
});

describe('app-manage-tags', () => {
  let screen: MainScreen;
  let element: HTMLElement;
  let errors: ReturnType<typeof vi.spyOn>;

  beforeEach(async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    screen = await renderMainScreen([ANA, profile('b', { name: 'Beto' })], TAGS);
    element = screen.element;
  });
  afterEach(() => {
    screen.destroy();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  const dialog = () => element.querySelector<HTMLElement>('app-manage-tags');
  const section = (heading: string) =>
    Array.from(dialog()!.querySelectorAll('h3')).find((h) => h.textContent === heading)!.parentElement!;
  /** The chips of all tags: name, whether assigned (opaque, "×") or not (50 %, "+"). */
  const available = () =>
    Array.from(section('Etiquetas Disponibles').querySelectorAll<HTMLElement>('[data-tag-id]')).map((chip) => {
      const sign = chip.querySelector('button')!.textContent!.trim();
      const faded = chip.classList.contains('opacity-50');
      return `${chip.querySelector('span')!.textContent}${sign === '×' && !faded ? ' ×' : sign === '+' && faded ? ' +' : ' ?'}`;
    });
  const assigned = () => Array.from(section('Etiquetas Asignadas a este Perfil').querySelectorAll('span')).map((s) => s.textContent);
  const chip = (id: string) => dialog()!.querySelector<HTMLElement>(`[data-tag-id="${id}"]`)!;
  const chipButton = (id: string, text: string) => button(chip(id), text);
  const editRow = () => dialog()?.querySelector<HTMLElement>('.tag-edit-form') ?? null;
  const newTag = () => element.querySelector<HTMLInputElement>('#new-tag')!;
  const confirmation = () => element.querySelector<HTMLElement>('app-confirmation-modal');
  const backdrop = (host: HTMLElement) => host.querySelector<HTMLElement>('[data-dialog-backdrop]')!;

  async function openTags(p = ANA) {
    await screen.act(() => screen.state.setTaggingProfile(p));
    expect(dialog()).not.toBeNull();
  }

  async function click(target: HTMLElement) {
    target.click();
    await screen.stable();
  }

  it('opens on the profile\'s saved tags with the focus in the creation field', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.7);
    await openTags();
    expect(dialog()!.querySelector('h2')!.textContent).toBe('Gestionar Etiquetas para Ana');
    expect(document.activeElement).toBe(newTag());
    expect(available()).toEqual(['Trabajo ×', 'Ventas +', 'Familia +']);
    expect(assigned()).toEqual(['Trabajo']);
    expect(dialog()!.querySelector<HTMLInputElement>('input[type=color]')!.value).toBe('#bbbbbb');
  });

  it('shows the empty lines without tags, or when no assigned id names a tag', async () => {
    await openTags(profile('c', { name: 'Cero', tags: ['gone'] }));
    expect(section('Etiquetas Asignadas a este Perfil').textContent).toContain('Este perfil no tiene etiquetas asignadas.');
    screen.bridge.answer('remove_tag', { result: [] });
    await screen.act(() => void TestBed.inject(TagManager).removeTag('t1'));
    expect(section('Etiquetas Disponibles').textContent).toContain('No hay etiquetas disponibles.');
  });

  describe('creating a tag', () => {
    it.each([
      ['"Crear"', () => button(dialog()!, 'Crear').click()],
      ['Enter', () => press('Enter', {}, newTag())],
    ])('%s creates the trimmed name in the drawn colour, then empties the field and draws again', async (_how, act) => {
      const draws = [0, 0.0625, 0.5, 0.9375, 0.9999999, 0.3, 0, 0, 0, 0, 0, 0];
      vi.spyOn(Math, 'random').mockImplementation(() => draws.shift() ?? 0);
      await openTags();
      const created = [...TAGS, { id: 't4', name: 'Soporte', color: '#018FF4' }];
      screen.bridge.answer('add_tag', { result: created });
      type(newTag(), '  Soporte  ');
      act();
      await screen.stable();
      expect(screen.sent()).toEqual([{ command: 'add_tag', args: { name: 'Soporte', color: '#018FF4' } }]);
      expect(screen.toasts()).toEqual([
        { type: 'success', title: 'Etiqueta creada', message: 'La etiqueta "Soporte" ha sido creada exitosamente.' },
      ]);
      expect(newTag().value).toBe('');
      expect(dialog()!.querySelector<HTMLInputElement>('input[type=color]')!.value).toBe('#000000');
      expect(available()).toEqual(['Trabajo ×', 'Ventas +', 'Familia +', 'Soporte +']);
    });

    it.each([
      ['spaces only, "Crear"', '   ', () => button(dialog()!, 'Crear').click()],
      ['Shift+Enter', 'Soporte', () => press('Enter', { shiftKey: true }, newTag())],
      ['Ctrl+Enter', 'Soporte', () => press('Enter', { ctrlKey: true }, newTag())],
    ])('%s creates nothing and shows nothing', async (_how, name, act) => {
      await openTags();
      type(newTag(), name);
      act();
      await screen.stable();
      expect(screen.sent()).toEqual([]);
      expect(screen.toasts()).toEqual([]);
    });

    it('shows "Etiqueta creada" for a name another tag has, and the list stays as the native side answers it', async () => {
      await openTags();
      screen.bridge.answer('add_tag', { result: TAGS });
      type(newTag(), 'Ventas');
      await click(button(dialog()!, 'Crear'));
      expect(screen.toasts()).toEqual([
        { type: 'success', title: 'Etiqueta creada', message: 'La etiqueta "Ventas" ha sido creada exitosamente.' },
      ]);
      expect(available()).toEqual(['Trabajo ×', 'Ventas +', 'Familia +']);
    });

        it('keeps the typed name and the colour when creating fails', async () => {
      await openTags();
      const colour = dialog()!.querySelector<HTMLInputElement>('input[type=color]')!.value;
      screen.bridge.answer('add_tag', { error: 'failed to write to global-tags.json: EIO' });
      type(newTag(), 'Soporte');
      await click(button(dialog()!, 'Crear'));
      expect(screen.toasts()).toEqual([
        { type: 'error', title: 'Error al crear etiqueta', message: 'No se pudo crear la etiqueta. Inténtalo de nuevo.' },
      ]);
      expect(errors.mock.calls).toEqual([
        ['Error adding tag:', 'failed to write to global-tags.json: EIO'],
        ['Error creating tag:', 'failed to write to global-tags.json: EIO'],
      ]);
      expect(newTag().value).toBe('Soporte');
      expect(dialog()!.querySelector<HTMLInputElement>('input[type=color]')!.value).toBe(colour);
    });
  });

  describe('assigning', () => {
    it('the chip itself, "+" and "×" change only the dialog\'s list; "Guardar Cambios" sends it with unknown ids', async () => {
      await openTags();
      await click(chip('t2').querySelector('span')!);
      await click(chipButton('t1', '×'));
      await click(chipButton('t3', '+'));
      expect(available()).toEqual(['Trabajo +', 'Ventas ×', 'Familia ×']);
      expect(assigned()).toEqual(['Ventas', 'Familia']);
      expect(screen.sent()).toEqual([]);

      screen.bridge.answer('update_profile', { hold: true });
      await click(button(dialog()!, 'Guardar Cambios'));
      expect(screen.sent()).toEqual([
        { command: 'update_profile', args: { profile: { ...ANA, tags: ['gone', 't2', 't3'] } } },
      ]);
      expect(dialog()).not.toBeNull();
      screen.bridge.release('update_profile', { result: [] });
      await screen.stable();
      expect(dialog()).toBeNull();
      expect(screen.toasts()).toEqual([]);
    });

    it('"Cancelar" sends nothing, and the next opening starts from the saved tags', async () => {
      await openTags();
      await click(chipButton('t2', '+'));
      await click(button(dialog()!, 'Cancelar'));
      expect(dialog()).toBeNull();
      await openTags();
      expect(assigned()).toEqual(['Trabajo']);
      expect(screen.sent()).toEqual([]);
    });

    it('keeps what an event brought in while it was open: only the tags change', async () => {
      await openTags();
      const updated = { ...ANA, unread: true, is_logged_in: false, last_notification_date: '2026-12-17T10:00:00+01:00' };
      screen.bridge.emit('profile-updated', updated);
      await click(chipButton('t2', '+'));
      await click(button(dialog()!, 'Guardar Cambios'));
      expect(screen.sent()).toEqual([{ command: 'update_profile', args: { profile: { ...updated, tags: ['t1', 'gone', 't2'] } } }]);
    });
  });

  describe('editing a tag', () => {
    const editName = () => editRow()!.querySelector<HTMLInputElement>('input[type=text]')!;

    async function startEditing(id: string) {
      await click(chipButton(id, '✏️'));
      expect(editRow()).not.toBeNull();
    }

    it('puts the edit row in the chip\'s place, and "✓" saves the trimmed name and ends it', async () => {
      await openTags();
      await startEditing('t2');
      expect(section('Etiquetas Disponibles').querySelector('.tag-edit-form')!.previousElementSibling).toBe(chip('t1'));
      expect([editName().value, editRow()!.querySelector<HTMLInputElement>('input[type=color]')!.value]).toEqual(['Ventas', '#d97706']);
      expect(document.activeElement).toBe(editName());

      type(editName(), '');
      await click(button(editRow()!, '✓'));
      expect(screen.sent()).toEqual([]);

      screen.bridge.answer('update_tag', { result: [TAGS[0], { id: 't2', name: 'Comercial', color: '#d97706' }, TAGS[2]] });
      type(editName(), ' Comercial ');
      await click(button(editRow()!, '✓'));
      expect(screen.sent()).toEqual([{ command: 'update_tag', args: { id: 't2', name: 'Comercial', color: '#d97706' } }]);
      expect(screen.toasts()).toEqual([
        { type: 'success', title: 'Etiqueta actualizada', message: 'La etiqueta ha sido actualizada exitosamente.' },
      ]);
      expect(editRow()).toBeNull();
      expect(available()).toEqual(['Trabajo ×', 'Comercial +', 'Familia +']);
    });

    it('stays open with the error toast when saving fails', async () => {
      await openTags();
      await startEditing('t2');
      screen.bridge.answer('update_tag', { error: 'failed to write to global-tags.json: EIO' });
      await click(button(editRow()!, '✓'));
      expect(editRow()).not.toBeNull();
      expect(screen.toasts()).toEqual([
        { type: 'error', title: 'Error al actualizar etiqueta', message: 'No se pudo actualizar la etiqueta. Inténtalo de nuevo.' },
      ]);
      expect(errors.mock.calls.at(-1)).toEqual(['Error updating tag:', 'failed to write to global-tags.json: EIO']);
    });

    it('leaves open another edit that began before the answer came', async () => {
      await openTags();
      await startEditing('t2');
      screen.bridge.answer('update_tag', { hold: true });
      await click(button(editRow()!, '✓'));
      await startEditing('t3');
      screen.bridge.release('update_tag', { result: TAGS });
      await screen.stable();
      expect(editName().value).toBe('Familia');
    });

    it.each([
      ['the title', () => dialog()!.querySelector('h2')!, true],
      ['the creation field', () => newTag(), true],
      ['the backdrop', () => backdrop(dialog()!), true],
      ['another chip', () => chip('t3').querySelector('span')!, true],
      ['the edit row\'s field', () => editName(), false],
      ['the edit row itself', () => editRow()!, false],
      ['another chip\'s "+"', () => chipButton('t3', '+'), false],
      ['another chip\'s "×"', () => chipButton('t1', '×'), false],
      ['another chip\'s "🗑️"', () => chipButton('t3', '🗑️'), false],
    ])('a click on %s ends the editing without saving: %s', async (_where, target, ends) => {
      await openTags();
      await startEditing('t2');
      type(editName(), 'Otro nombre');
      await click(target());
      expect(editRow() === null).toBe(ends);
      expect(screen.sent()).toEqual([]);
    });

    it('"✏️" of another chip moves the editing there without saving', async () => {
      await openTags();
      await startEditing('t2');
      type(editName(), 'Otro nombre');
      await startEditing('t3');
      expect(editName().value).toBe('Familia');
      expect(chip('t2')).not.toBeNull();
      expect(screen.sent()).toEqual([]);
    });

    it('Escape ends the editing and leaves the dialog open; the next Escape closes it without saving', async () => {
      await openTags();
      await click(chipButton('t3', '+'));
      await startEditing('t2');
      press('Escape', { shiftKey: true });
      await screen.stable();
      expect(editRow()).not.toBeNull();
      press('Escape');
      await screen.stable();
      expect(editRow()).toBeNull();
      expect(dialog()).not.toBeNull();
      press('Escape');
      await screen.stable();
      expect(dialog()).toBeNull();
      expect(screen.sent()).toEqual([]);
    });
  });

  describe('deleting a tag', () => {
    async function askToDelete(id: string) {
      const trash = chipButton(id, '🗑️');
      trash.focus();
      await click(trash);
      expect(confirmation()).not.toBeNull();
      return trash;
    }

    it('asks first, above the tag manager, which takes no keys or clicks meanwhile', async () => {
      await openTags();
      await askToDelete('t3');
      expect(confirmation()!.querySelector('h2')!.textContent).toBe('Eliminar Etiqueta');
      expect(confirmation()!.querySelector('h2 + div')!.textContent).toBe(
        '¿Estás seguro de que quieres eliminar la etiqueta "Familia"? Solo se puede eliminar si no está asignada a ningún perfil.',
      );
      expect(dialog()!.hasAttribute('inert')).toBe(true);
      expect(document.activeElement).toBe(confirmation()!.querySelector('[role=dialog]'));
      expect(screen.sent()).toEqual([]);
    });

    it('"Eliminar" closes the confirmation at once; the deletion then reports itself', async () => {
      await openTags();
      const trash = await askToDelete('t3');
      screen.bridge.answer('remove_tag', { hold: true });
      await click(button(confirmation()!, 'Eliminar'));
      expect(confirmation()).toBeNull();
      expect(dialog()!.hasAttribute('inert')).toBe(false);
      expect(document.activeElement).toBe(trash);
      expect(screen.sent()).toEqual([{ command: 'remove_tag', args: { id: 't3' } }]);

      screen.bridge.release('remove_tag', { result: TAGS.slice(0, 2) });
      await screen.stable();
      expect(screen.toasts()).toEqual([
        { type: 'success', title: 'Etiqueta eliminada', message: 'La etiqueta "Familia" ha sido eliminada exitosamente.' },
      ]);
      expect(available()).toEqual(['Trabajo ×', 'Ventas +']);
    });

    it('shows the error toast, and keeps the tag, when a profile carries it', async () => {
      await openTags();
      await askToDelete('t1');
      screen.bridge.answer('remove_tag', { error: 'Cannot delete tag that is assigned to profiles' });
      await click(button(confirmation()!, 'Eliminar'));
      await screen.stable();
      expect(screen.toasts()).toEqual([
        {
          type: 'error',
          title: 'Error al eliminar etiqueta',
          message: 'No se puede eliminar la etiqueta porque está asignada a uno o más perfiles.',
        },
      ]);
      expect(errors.mock.calls).toEqual([
        ['Error removing tag:', 'Cannot delete tag that is assigned to profiles'],
        ['Error deleting tag:', 'Cannot delete tag that is assigned to profiles'],
      ]);
      expect(available()).toEqual(['Trabajo ×', 'Ventas +', 'Familia +']);
    });

    it('"Cancelar" drops the deletion', async () => {
      await openTags();
      await askToDelete('t3');
      await click(button(confirmation()!, 'Cancelar'));
      expect(confirmation()).toBeNull();
      expect(dialog()).not.toBeNull();
      expect(screen.sent()).toEqual([]);
    });

    it.each([
      ['no tag is being edited, so the tag manager closes too', false, false],
      ['a tag is being edited, so only the editing ends', true, true],
    ])('one Escape cancels the confirmation and reaches the tag manager: %s', async (_case, editing, stillOpen) => {
      await openTags();
      await click(chipButton('t2', '+'));
      if (editing) await click(chipButton('t1', '✏️'));
      await askToDelete('t3');
      press('Escape');
      await screen.stable();
      expect(confirmation()).toBeNull();
      expect(dialog() !== null).toBe(stillOpen);
      expect(editRow()).toBeNull();
      expect(screen.sent()).toEqual([]);
    });
  });
});
