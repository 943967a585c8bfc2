import { ChangeDetectionStrategy, Component, computed, inject, input, output, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { Profile } from '../models/profile';
import { TagManager } from '../services/tag-manager';
import { ProfileMenu } from '../profile-menu/profile-menu';
import { formatLastNotificationDate, getUnreadCount, hasUnreadMessages } from './card-text';

// OnPush: with a thousand cards, a title or a profile from the native side renders its own card
// only. The mute toggle flips `muted` on the very object the card holds; the button's own click
// renders the card, and `renderKey` changes when every card must render again without a new input.
@Component({
  selector: 'app-profile-card',
  imports: [ProfileMenu],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <div
      class="relative cursor-pointer rounded-lg border-2 p-4 transition-all duration-200 hover:shadow-lg"
      [class]="colours()"
      [attr.data-profile-id]="profile().id"
      (click)="expand.emit(profile().id)"
    >
      <div
        class="mb-3 flex cursor-default items-start justify-between border-b border-gray-400 pb-2"
        (click)="$event.stopPropagation()"
      >
        <div class="max-w-[70%]">
          <h3 class="truncate text-lg font-semibold">{{ profile().name }}</h3>
          @if (profile().number) {
            <p class="text-sm text-gray-500">{{ profile().number }}</p>
          }
        </div>
        @if (unread()) {
          <span
            class="absolute top-2 right-2 flex h-5 w-5 animate-pulse items-center justify-center rounded-full bg-green-500 text-xs font-bold text-green-50"
            >{{ unreadCount() }}</span
          >
        }
        <div class="mr-1.5 flex shrink-0 gap-3">
          <button
            type="button"
            class="cursor-pointer text-gray-500 hover:text-gray-700"
            [title]="profile().muted ? 'Click para Activar Sonido' : 'Click para Silenciar'"
            (click)="onMute($event)"
          >
            {{ profile().muted ? '🔕' : '🔔' }}
          </button>
          <div>
            <button type="button" class="cursor-pointer" title="Abrir menú" (click)="openMenu($event)">
              <img src="../../assets/more-vertical.svg" alt="Abrir menú" title="Abrir menú" />
            </button>
            @if (menuOpen()) {
              <app-profile-menu
                [profileId]="profile().id"
                (edit)="edit.emit($event); menuOpen.set(false)"
                (manageTags)="manageTags.emit($event); menuOpen.set(false)"
                (delete)="delete.emit($event); menuOpen.set(false)"
                (close)="menuOpen.set(false)"
              />
            }
          </div>
        </div>
      </div>
      <div class="mb-2 flex flex-wrap items-center gap-2">
        <span class="text-sm font-medium">Etiquetas:</span>
        @for (tag of resolvedTags(); track $index) {
          <span class="rounded-full px-2 py-0.5 text-xs text-white wrap-anywhere" [style.background-color]="tag.color">{{
            tag.name
          }}</span>
        }
      </div>
      <p class="text-sm text-gray-600">Última notificación: {{ lastNotification() }}</p>
      <p class="text-sm text-gray-600">{{ profileTitle() || 'Cargando...' }}</p>
      <p class="mt-3 text-xs text-gray-400">Click para expandir WhatsApp</p>
    </div>
  `,
})
export class ProfileCard {
  private readonly tagManager = inject(TagManager);
  private readonly tags = toSignal(this.tagManager.tags$);

  readonly profile = input.required<Profile>();
  readonly profileTitle = input<string>();
  /** Changes with the calendar day (the relative date) and when the main screen renders all. */
  readonly renderKey = input('');
  readonly expand = output<string>();
  readonly mute = output<Profile>();
  readonly edit = output<string>();
  readonly delete = output<string>();
  readonly manageTags = output<string>();
  readonly menuOpen = signal(false);

  protected readonly unread = computed(() => hasUnreadMessages(this.profileTitle()));
  protected readonly unreadCount = computed(() => getUnreadCount(this.profileTitle()));

  protected readonly resolvedTags = computed(() => {
    this.tags(); // follow the tag list: renamed, recoloured and removed tags show at once
    return this.tagManager.resolveTags(this.profile().tags ?? []);
  });

  protected colours(): string {
    if (!this.profile().is_logged_in) return 'border-red-400 bg-red-100';
    return this.unread() ? 'border-green-500 bg-green-100' : 'border-gray-300 bg-green-50';
  }

  // Read at every rendering of the card, which `renderKey` brings on a new day.
  protected lastNotification(): string {
    return formatLastNotificationDate(this.profile().last_notification_date);
  }

  protected onMute(event: Event): void {
    event.stopPropagation();
    this.mute.emit(this.profile());
  }

  protected openMenu(event: Event): void {
    event.stopPropagation();
    this.menuOpen.set(true);
  }
}
