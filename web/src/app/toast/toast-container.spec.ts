import { TestBed } from '@angular/core/testing';
import { ToastContainer } from './toast-container';
import { ToastService } from '../services/toast.service';

describe('app-toast-container', () => {
  async function rendered() {
    const fixture = TestBed.createComponent(ToastContainer);
    const service = TestBed.inject(ToastService);
    const element: HTMLElement = fixture.nativeElement;
    const notices = () => Array.from(element.querySelectorAll('app-toast-notification'));
    const update = async () => {
      fixture.detectChanges();
      await fixture.whenStable();
    };
    await update();
    return { service, notices, update };
  }

  it('shows one notice per toast in list order, with its title, message and type', async () => {
    const { service, notices, update } = await rendered();
    service.error('No se pudo crear la etiqueta', 'Ya existe');
    service.success('Etiqueta creada');
    await update();

    const [first, second] = notices();
    expect(notices()).toHaveLength(2);
    expect(first.textContent).toContain('No se pudo crear la etiqueta');
    expect(first.textContent).toContain('Ya existe');
    expect(first.querySelector('.border-red-500')).not.toBeNull();
    expect(first.querySelector('svg.text-red-400')).not.toBeNull();
    // No second line without a message.
    expect(second.querySelectorAll('p')).toHaveLength(1);
    expect(second.querySelector('.border-green-500')).not.toBeNull();
  });

  it('removes a toast whose close button is pressed and keeps the others as they were', async () => {
    const { service, notices, update } = await rendered();
    service.info('uno', undefined, 0);
    service.info('dos', undefined, 0);
    service.info('tres', undefined, 0);
    await update();
    const [uno, , tres] = notices();

    notices()[1].querySelector('button')!.click();
    await update();
    expect(notices().map((n) => n.querySelector('p')!.textContent)).toEqual(['uno', 'tres']);
    expect(notices()[0]).toBe(uno);
    expect(notices()[1]).toBe(tres);
  });
});
