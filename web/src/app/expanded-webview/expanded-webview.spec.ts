import { TestBed } from '@angular/core/testing';
import { ExpandedWebview } from './expanded-webview';
import { ExpandedWebviewState as State } from '../services/state-manager';
import { profile } from '../../testing/profiles';

describe('app-expanded-webview', () => {
  async function render(state: State | null) {
    const fixture = TestBed.createComponent(ExpandedWebview);
    fixture.componentRef.setInput('expandedWebviewState', state);
    fixture.componentRef.setInput('profiles', [profile('a', { name: 'Ana' }), profile('e', { name: '' }), profile('a', { name: 'Otra' })]);
    fixture.autoDetectChanges();
    await fixture.whenStable();
    return { fixture, element: fixture.nativeElement as HTMLElement };
  }

  it.each([
    [{ profileId: 'a', status: 'loading' }, 'Ana (Cargando...)'],
    [{ profileId: 'a', status: 'visible' }, 'Ana'],
    [{ profileId: 'x', status: 'visible' }, 'Perfil desconocido'],
    [{ profileId: 'e', status: 'visible' }, 'Perfil desconocido'],
  ] as const)('%j reads %j', async (state, heading) => {
    const { element } = await render(state);
    expect(element.querySelector('h2')!.textContent!.replace(/\s+/g, ' ').trim()).toBe(heading);
  });

  it('renders nothing while closed', async () => {
    const { element, fixture } = await render(null);
    expect(element.children).toHaveLength(0);
    expect(fixture.componentInstance.profileName()).toBe('');
  });

  it('lets no click out, and collapses only from its back button', async () => {
    const { element, fixture } = await render({ profileId: 'a', status: 'visible' });
    let collapses = 0;
    fixture.componentInstance.collapse.subscribe(() => collapses++);
    const reached: EventTarget[] = [];
    const listener = (e: Event) => reached.push(e.target!);
    document.addEventListener('click', listener);
    try {
      element.querySelector<HTMLElement>('#expanded-webview-container')!.click();
      element.querySelector<HTMLElement>('h2')!.click();
      expect(collapses).toBe(0);
      const back = element.querySelector<HTMLButtonElement>('button')!;
      expect([back.type, back.title, back.textContent!.trim()]).toEqual(['button', 'Ir hacia atrás (ESC)', '⮌']);
      back.click();
      expect(collapses).toBe(1);
      expect(reached).toEqual([]);
    } finally {
      document.removeEventListener('click', listener);
    }
  });
});
