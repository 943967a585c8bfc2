import { TestBed } from '@angular/core/testing';
import { Toast, ToastService } from './toast.service';

describe('ToastService', () => {
  let service: ToastService;
  let current: Toast[];

  beforeEach(() => {
    vi.useFakeTimers();
    service = TestBed.inject(ToastService);
    service.toasts$.subscribe((list) => (current = list));
  });
  afterEach(() => vi.useRealTimers());

  const titles = () => current.map((t) => t.title);

  it('gives each toast an id of the time in ms and up to nine base-36 characters', () => {
    vi.setSystemTime(1_700_000_000_123);
    service.info('a');
    service.info('b');
    for (const t of current) expect(t.id).toMatch(/^1700000000123[0-9a-z]{0,9}$/);
    expect(current[0].id).not.toBe(current[1].id);
  });

  it.each([
    ['success', (s: ToastService) => s.success('Etiqueta creada', 'Trabajo')],
    ['error', (s: ToastService) => s.error('Etiqueta creada', 'Trabajo')],
    ['warning', (s: ToastService) => s.warning('Etiqueta creada', 'Trabajo')],
    ['info', (s: ToastService) => s.info('Etiqueta creada', 'Trabajo')],
  ])('%s shows a toast of that type that goes after 5000 ms', (type, show) => {
    show(service);
    expect(current).toEqual([expect.objectContaining({ title: 'Etiqueta creada', message: 'Trabajo', type, duration: 5000 })]);
    vi.advanceTimersByTime(4999);
    expect(current).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(current).toEqual([]);
  });

  it.each([0, -1])('keeps a toast of duration %i until it is removed', (duration) => {
    service.success('Fijo', undefined, duration);
    vi.advanceTimersByTime(60_000);
    expect(titles()).toEqual(['Fijo']);
    service.remove(current[0].id);
    expect(current).toEqual([]);
  });

  it('removes a closed toast at once, and its timer later removes nothing else', () => {
    service.info('primero');
    vi.advanceTimersByTime(1000);
    service.info('segundo');
    service.remove(current[0].id);
    expect(titles()).toEqual(['segundo']);
    vi.advanceTimersByTime(4000); // the first toast's timer fires here
    expect(titles()).toEqual(['segundo']);
    vi.advanceTimersByTime(1000);
    expect(current).toEqual([]);
  });

  it('lists toasts oldest first and lets each go 5000 ms after it was shown', () => {
    service.info('uno');
    vi.advanceTimersByTime(400);
    service.info('dos');
    vi.advanceTimersByTime(400);
    service.info('tres');
    expect(titles()).toEqual(['uno', 'dos', 'tres']);
    vi.advanceTimersByTime(4200);
    expect(titles()).toEqual(['dos', 'tres']);
    vi.advanceTimersByTime(400);
    expect(titles()).toEqual(['tres']);
    vi.advanceTimersByTime(399);
    expect(titles()).toEqual(['tres']);
    vi.advanceTimersByTime(1);
    expect(current).toEqual([]);
  });

  it('changes nothing when removing an id it does not hold', () => {
    service.info('uno');
    const before = current;
    service.remove('nope');
    expect(current).toEqual(before);
  });
});
