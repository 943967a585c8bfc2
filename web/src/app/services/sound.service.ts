import { Injectable } from '@angular/core';
import { Profile } from '../models/profile';

const VOLUME_KEY = 'notificationVolume';

/** Relative to the page's base "/": the embedded file assets/sounds/new-notification.mp3. */
const SOUND_FILES: Record<string, string> = {
  'new-notification': '../../assets/sounds/new-notification.mp3',
};

interface Sound {
  audio: HTMLAudioElement;
  /** Settles once the element has its source; playing waits for it. */
  ready: Promise<void>;
}

/** The notification sound and its volume, which lives in the page's local storage. */
@Injectable({ providedIn: 'root' })
export class SoundService {
  private readonly sounds = new Map<string, Sound>();

  constructor() {
    for (const [name, url] of Object.entries(SOUND_FILES)) {
      const audio = new Audio();
      this.sounds.set(name, { audio, ready: this.loadInto(audio, url) });
    }
  }

  get volume(): number {
    const stored = localStorage.getItem(VOLUME_KEY);
    return stored === null || stored === '' ? 1 : parseFloat(stored);
  }

  set volume(value: number) {
    localStorage.setItem(VOLUME_KEY, String(value));
  }

  async play(name: string): Promise<void> {
    const sound = this.sounds.get(name);
    if (!sound) return;
    await sound.ready;
    const { audio } = sound;
    audio.volume = playableVolume(this.volume);
    audio.currentTime = 0;
    try {
      await audio.play();
    } catch {
      console.warn('No se pudo reproducir el sonido todavía');
    }
  }

  playNewNotificationSound(profile: Profile): void {
    if (profile.muted) return;
    void this.play('new-notification');
  }

  // The engine's media player cannot read the program's own scheme, so the file is fetched once
  // through the page and played from memory. Where the fetch fails the plain address is the
  // best left to try.
  private async loadInto(audio: HTMLAudioElement, url: string): Promise<void> {
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${response.status}`);
      audio.src = URL.createObjectURL(await response.blob());
    } catch {
      audio.src = url;
    }
  }
}

/** Only the settings dialog writes the key, but a value from elsewhere must not break playing. */
function playableVolume(value: number): number {
  return Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 1;
}
