import { ComponentFixture, TestBed } from '@angular/core/testing';
import { ProfileCard } from './profile-card';
import { ProfileGrid } from '../profile-grid/profile-grid';
import { TagManager } from '../services/tag-manager';
import { Profile } from '../models/profile';
import { FakeBridge, installFakeBridge, settle } from '../../testing/fake-bridge';
import { profile } from '../../testing/profiles';

const TAGS = [
  { id: 't1', name: 'Trabajo', color: '#2563eb' },
  { id: 't2', name: 'Ventas', color: '#d97706' },
];

describe('app-profile-card', () => {
  let bridge: FakeBridge;
  let fixture: ComponentFixture<ProfileCard>;
  let element: HTMLElement;
  let emitted: string[];

  beforeEach(() => {
    bridge = installFakeBridge();
    bridge.answer('get_tags', { result: TAGS });
  });
  afterEach(() => delete window.__CORVANE__);

  async function render(shown: Profile, title?: string) {
    fixture = TestBed.createComponent(ProfileCard);
    fixture.componentRef.setInput('profile', shown);
    if (title !== undefined) fixture.componentRef.setInput('profileTitle', title);
    emitted = [];
    const card = fixture.componentInstance;
    card.expand.subscribe((id) => emitted.push(`expand ${id}`));
    card.mute.subscribe((p) => emitted.push(`mute ${p === shown}`));
    card.edit.subscribe((id) => emitted.push(`edit ${id}`));
    card.delete.subscribe((id) => emitted.push(`delete ${id}`));
    card.manageTags.subscribe((id) => emitted.push(`manageTags ${id}`));
    fixture.autoDetectChanges();
    await settle();
    await fixture.whenStable();
    element = fixture.nativeElement;
  }

  const root = () => element.querySelector<HTMLElement>('[data-profile-id]')!;
  const badge = () => element.querySelector('.animate-pulse')?.textContent?.trim() ?? null;
  const lines = () => Array.from(element.querySelectorAll(':scope > div > p')).map((p) => p.textContent!.trim());
  const chips = () => Array.from(element.querySelectorAll('.rounded-full.text-white')).map((c) => [c.textContent, (c as HTMLElement).style.backgroundColor]);
  const menu = () => element.querySelector('app-profile-menu');

  it.each([
    ['(3) Chat', true, 'border-green-500 bg-green-100', '3'],
    ['Chat', true, 'border-gray-300 bg-green-50', null],
    ['Chat (3)', true, 'border-green-500 bg-green-100', ''],
    ['(99+) Chat', true, 'border-green-500 bg-green-100', ''],
    ['(Infinity) Chat', true, 'border-green-500 bg-green-100', ''],
    ['() Chat', true, 'border-green-500 bg-green-100', '0'],
    ['', true, 'border-gray-300 bg-green-50', null],
    [undefined, true, 'border-gray-300 bg-green-50', null],
    ['(2) Chat', false, 'border-red-400 bg-red-100', '2'],
    [undefined, false, 'border-red-400 bg-red-100', null],
  ])('title %j, logged in %s: %s, badge %j', async (title, loggedIn, colours, count) => {
    // The record's own `unread` never enters the card's colours.
    await render(profile('a', { is_logged_in: loggedIn, unread: !title }), title);
    for (const c of colours.split(' ')) expect(root().classList).toContain(c);
    expect(badge()).toBe(count);
    expect(lines()[1]).toBe(title || 'Cargando...');
  });

  it('shows the name, the number, the resolved tags in order and the footer', async () => {
    await render(profile('a', { name: 'Ana', number: '600111222', tags: ['t2', 'gone', 't1'] }));
    expect(root().dataset['profileId']).toBe('a');
    expect(element.querySelector('h3')!.textContent).toBe('Ana');
    expect(element.querySelector('h3 + p')!.textContent).toBe('600111222');
    expect(chips()).toEqual([['Ventas', 'rgb(217, 119, 6)'], ['Trabajo', 'rgb(37, 99, 235)']]);
    expect(lines()).toEqual(['Última notificación: No detectada', 'Cargando...', 'Click para expandir WhatsApp']);
  });

  it('shows nothing under the name without a number, and no chips without tags', async () => {
    await render(profile('a', { number: null, tags: undefined as unknown as string[] }));
    expect(element.querySelector('h3 + p')).toBeNull();
    expect(chips()).toEqual([]);
    expect(element.textContent).toContain('Etiquetas:');
  });

  it('follows the tag list: a renamed tag shows at once, a removed one disappears', async () => {
    await render(profile('a', { tags: ['t1', 't2'] }));
    bridge.answer('update_tag', { result: [{ ...TAGS[0], name: 'Oficina' }, TAGS[1]] });
    await TestBed.inject(TagManager).updateTag('t1', 'Oficina', TAGS[0].color);
    await fixture.whenStable();
    expect(chips().map(([name]) => name)).toEqual(['Oficina', 'Ventas']);
    bridge.answer('remove_tag', { result: [TAGS[1]] });
    await TestBed.inject(TagManager).removeTag('t1');
    await fixture.whenStable();
    expect(chips().map(([name]) => name)).toEqual(['Ventas']);
  });

  it('expands from every part of the card but its header', async () => {
    await render(profile('a', { number: '600' }), 'Chat');
    for (const part of ['h3', 'h3 + p', '.border-b']) element.querySelector<HTMLElement>(part)!.click();
    expect(emitted).toEqual([]);
    for (const p of element.querySelectorAll<HTMLElement>(':scope > div > div:not(.border-b), :scope > div > p')) p.click();
    expect(emitted).toEqual(['expand a', 'expand a', 'expand a', 'expand a']);
  });

  it.each([
    [false, '🔔', 'Click para Silenciar'],
    [true, '🔕', 'Click para Activar Sonido'],
  ])('muted %s: the button reads %s (%s) and hands up the shown profile itself', async (muted, text, tooltip) => {
    await render(profile('a', { muted }));
    const button = element.querySelector<HTMLElement>(`button[title="${tooltip}"]`)!;
    expect(button.textContent!.trim()).toBe(text);
    button.click();
    expect(emitted).toEqual(['mute true']);
  });

  describe('the menu', () => {
    beforeEach(async () => {
      await render(profile('a'));
      element.querySelector<HTMLElement>('button[title="Abrir menú"]')!.click();
      await fixture.whenStable();
    });
    const key = (init: KeyboardEventInit) => document.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, ...init }));

    it('opens from its button without expanding, with its three entries', () => {
      expect(Array.from(menu()!.querySelectorAll('a')).map((a) => [a.textContent, a.getAttribute('href')])).toEqual([
        ['Editar Cuenta', '#'],
        ['Gestionar Etiquetas', '#'],
        ['Eliminar Cuenta', '#'],
      ]);
      expect(emitted).toEqual([]);
    });

    it.each([
      ['Editar Cuenta', 'edit a'],
      ['Gestionar Etiquetas', 'manageTags a'],
      ['Eliminar Cuenta', 'delete a'],
    ])('"%s" emits %s, closes the menu and does not navigate', async (entry, expected) => {
      const link = Array.from(menu()!.querySelectorAll('a')).find((a) => a.textContent === entry)!;
      const click = new MouseEvent('click', { bubbles: true, cancelable: true });
      link.dispatchEvent(click);
      await fixture.whenStable();
      expect(click.defaultPrevented).toBe(true);
      expect(emitted).toEqual([expected]);
      expect(menu()).toBeNull();
    });

    it.each([
      [{ key: 'Escape' }, false],
      [{ key: 'Escape', ctrlKey: true }, true],
      [{ key: 'Escape', shiftKey: true }, true],
      [{ key: 'Escape', altKey: true }, true],
      [{ key: 'Escape', metaKey: true }, true],
      [{ key: 'Enter' }, true],
    ])('key %j leaves it open: %s', async (init, open) => {
      key(init);
      await fixture.whenStable();
      expect(menu() !== null).toBe(open);
    });

    it('closes on a click that reaches the document from outside it, not on one inside it', async () => {
      menu()!.querySelector('div')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      await fixture.whenStable();
      expect(menu()).not.toBeNull();
      document.body.click();
      await fixture.whenStable();
      expect(menu()).toBeNull();
    });
  });
});

describe('app-profile-grid', () => {
  beforeEach(() => installFakeBridge());
  afterEach(() => delete window.__CORVANE__);

  it('keeps each card and its open menu when the list is replaced by one with the same ids', async () => {
    const fixture = TestBed.createComponent(ProfileGrid);
    const titles = new Map([['b', '(1) Chats']]);
    fixture.componentRef.setInput('profiles', [profile('a'), profile('b')]);
    fixture.componentRef.setInput('profileTitles', titles);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    const cards = () => Array.from(element.querySelectorAll<HTMLElement>('[data-profile-id]'));
    const [, b] = cards();
    b.querySelector<HTMLElement>('button[title="Abrir menú"]')!.click();
    await fixture.whenStable();
    expect(b.textContent).toContain('(1) Chats');

    fixture.componentRef.setInput('profiles', [profile('c'), profile('b', { name: 'Beto' }), profile('a')]);
    await fixture.whenStable();
    expect(cards().map((c) => c.dataset['profileId'])).toEqual(['c', 'b', 'a']);
    expect(cards()[1]).toBe(b);
    expect(b.querySelector('h3')!.textContent).toBe('Beto');
    expect(b.querySelector('app-profile-menu')).not.toBeNull();

    fixture.componentRef.setInput('profiles', []);
    await fixture.whenStable();
    expect(cards()).toEqual([]);
    expect(element.textContent!.trim()).toBe('');
  });
});
