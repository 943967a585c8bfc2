import { TestBed } from '@angular/core/testing';
import { SoundService } from './sound.service';
import { profile } from '../../testing/profiles';
import { settle } from '../../testing/fake-bridge';

describe('SoundService', () => {
  let play: ReturnType<typeof vi.fn<(this: HTMLMediaElement) => Promise<void>>>;
  let fetchMock: ReturnType<typeof vi.fn<(url: string) => Promise<Partial<Response>>>>;
  let warn: ReturnType<typeof vi.spyOn>;
  let played: { volume: number; currentTime: number; src: string; element: HTMLMediaElement }[];

  beforeEach(() => {
    localStorage.clear();
    played = [];
    fetchMock = vi.fn(async (_url: string) => ({ ok: true, blob: async () => new Blob(['mp3']) }));
    vi.stubGlobal('fetch', fetchMock);
    URL.createObjectURL = vi.fn(() => 'blob:sound');
    play = vi.fn(function (this: HTMLMediaElement): Promise<void> {
      played.push({ volume: this.volume, currentTime: this.currentTime, src: this.src, element: this });
      return Promise.resolve();
    });
    vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(play);
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  describe('volume', () => {
    it.each([
      [null, 1],
      ['', 1],
      ['0', 0],
      ['0.3', 0.3],
      ['0.7 alto', 0.7],
    ])('stored %j reads as %d', (stored, expected) => {
      if (stored !== null) localStorage.setItem('notificationVolume', stored);
      expect(TestBed.inject(SoundService).volume).toBe(expected);
    });

    it.each([
      [0.5, '0.5'],
      [0.7, '0.7'],
      [1, '1'],
      [0, '0'],
    ])('writing %d stores %j', (value, stored) => {
      TestBed.inject(SoundService).volume = value;
      expect(localStorage.getItem('notificationVolume')).toBe(stored);
    });
  });

  it('fetches the sound once, when created, and plays it from memory at the stored volume', async () => {
    localStorage.setItem('notificationVolume', '0.3');
    const sound = TestBed.inject(SoundService);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledWith('../../assets/sounds/new-notification.mp3');

    await sound.play('new-notification');
    sound.volume = 0;
    await sound.play('new-notification');
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(played.map(({ volume, src }) => ({ volume, src }))).toEqual([
      { volume: 0.3, src: 'blob:sound' },
      { volume: 0, src: 'blob:sound' },
    ]);
    expect(played[1].element).toBe(played[0].element);
  });

  it('starts a sound that is still playing again from the beginning', async () => {
    const sound = TestBed.inject(SoundService);
    await sound.play('new-notification');
    played[0].element.currentTime = 0.8;
    await sound.play('new-notification');
    expect(played[1].currentTime).toBe(0);
  });

  it('does nothing for a name it has no sound for', async () => {
    await TestBed.inject(SoundService).play('otro');
    expect(play).not.toHaveBeenCalled();
  });

  it('only warns when the engine refuses to play', async () => {
    play.mockImplementation(() => Promise.reject(new DOMException('no gesture', 'NotAllowedError')));
    await expect(TestBed.inject(SoundService).play('new-notification')).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith('No se pudo reproducir el sonido todavía');
  });

  it.each(['fuerte', '5', '-2'])('still plays, within range, with a stored volume of %j', async (stored) => {
    localStorage.setItem('notificationVolume', stored);
    await TestBed.inject(SoundService).play('new-notification');
    expect(played).toHaveLength(1);
    expect(played[0].volume).toBeGreaterThanOrEqual(0);
    expect(played[0].volume).toBeLessThanOrEqual(1);
  });

  it('falls back to the plain address when the sound cannot be fetched', async () => {
    fetchMock.mockImplementation(async () => ({ ok: false, status: 404 }));
    await TestBed.inject(SoundService).play('new-notification');
    expect(played[0].src).toMatch(/\/assets\/sounds\/new-notification\.mp3$/);
  });

  it('plays the new-notification sound for a profile unless it is muted', async () => {
    const sound = TestBed.inject(SoundService);
    sound.playNewNotificationSound(profile('a', { muted: true }));
    await settle();
    expect(play).not.toHaveBeenCalled();
    sound.playNewNotificationSound(profile('a', { muted: false }));
    await settle();
    expect(play).toHaveBeenCalledTimes(1);
  });
});
