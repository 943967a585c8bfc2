import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  Injector,
  OnInit,
  afterNextRender,
  inject,
  input,
  output,
  signal,
} from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { DialogFrame } from '../dialog-frame/dialog-frame';
import { isPlainKey } from '../core/keys';
import { FORM_LOOK } from '../dialog-frame/dialog-look';
import { Profile } from '../models/profile';
import { GlobalTag } from '../models/tag';
import { ProfileManager } from '../services/profile-manager';
import { TagManager } from '../services/tag-manager';
import { ToastService } from '../services/toast.service';

/** What the tag manager asks the modal manager to confirm; `onConfirm` reports its own outcome. */
export interface ConfirmationRequest {
  title: string;
  message: string;
  onConfirm: () => void | Promise<void>;
}

const HEX_DIGITS = '0123456789ABCDEF';

/** "#" and six upper-case hexadecimal digits, each drawn uniformly. */
export function randomColor(): string {
  let color = '#';
  for (let i = 0; i < 6; i++) color += HEX_DIGITS[Math.floor(Math.random() * 16)];
  return color;
}

const NO_EDIT_COLOR = '#ffffff';

/** The global tags (created, edited and deleted at once) and the tags of one profile (on save). */
@Component({
  selector: 'app-manage-tags',
  changeDetection: ChangeDetectionStrategy.OnPush,
  imports: [DialogFrame],
  host: {
    '(document:click)': 'onDocumentClick($event)',
    '(document:keydown)': 'onDocumentKeyDown($event)',
  },
  template: `
    <app-dialog-frame [wide]="true" initialFocus="#new-tag">
      <h2 [class]="look.title" class="wrap-anywhere">Gestionar Etiquetas para {{ profileInput().name }}</h2>

      <div class="mb-4">
        <label for="new-tag" [class]="look.label">Crear Nueva Etiqueta</label>
        <div class="flex gap-2">
          <input
            id="new-tag"
            type="text"
            autocomplete="off"
            placeholder="Nombre de la etiqueta"
            [class]="look.field"
            [value]="newTagName()"
            (input)="newTagName.set(valueOf($event))"
            (keydown)="onNewTagKeyDown($event)"
          />
          <input
            type="color"
            aria-label="Color de la nueva etiqueta"
            class="h-10 cursor-pointer rounded-lg border-none bg-zinc-700 p-1"
            [value]="newTagColor()"
            (input)="newTagColor.set(valueOf($event))"
          />
          <button type="button" class="shrink-0 rounded-md bg-green-600 px-4 py-2 hover:bg-green-700" (click)="addGlobalTag()">
            Crear
          </button>
        </div>
      </div>

      <div class="mb-6">
        <h3 class="mb-3 text-lg font-medium text-gray-300">Etiquetas Disponibles</h3>
        @if (tags().length === 0) {
          <p class="text-gray-400">No hay etiquetas disponibles.</p>
        } @else {
          <div class="flex flex-wrap gap-2">
            @for (tag of tags(); track tag.id) {
              @if (editingTagId() === tag.id) {
                <div class="tag-edit-form flex items-center gap-2 rounded-lg bg-zinc-700 p-2">
                  <input
                    type="text"
                    placeholder="Nombre"
                    autocomplete="off"
                    class="rounded border border-zinc-500 bg-zinc-600 px-2 py-1 text-sm text-white"
                    [value]="editTagName()"
                    (input)="editTagName.set(valueOf($event))"
                  />
                  <input
                    type="color"
                    aria-label="Color de la etiqueta"
                    class="h-8 cursor-pointer rounded border-none bg-zinc-600 p-1"
                    [value]="editTagColor()"
                    (input)="editTagColor.set(valueOf($event))"
                  />
                  <button type="button" class="rounded bg-green-600 px-2 py-1 text-sm text-white hover:bg-green-700" (click)="saveEditedTag()">
                    ✓
                  </button>
                  <button type="button" class="rounded bg-gray-600 px-2 py-1 text-sm text-white hover:bg-gray-700" (click)="cancelEditingTag()">
                    ✕
                  </button>
                </div>
              } @else {
                <div
                  class="group flex cursor-pointer items-center rounded-full px-3 py-1 text-sm text-white transition-all duration-150"
                  [class.opacity-50]="!isTagAssigned(tag.id)"
                  [style.background-color]="tag.color"
                  [attr.data-tag-id]="tag.id"
                  (click)="toggleTagAssignment(tag.id)"
                >
                  <span class="wrap-anywhere">{{ tag.name }}</span>
                  @if (isTagAssigned(tag.id)) {
                    <button type="button" [class]="look.assign" (click)="$event.stopPropagation(); unassignTag(tag.id)">×</button>
                  } @else {
                    <button type="button" [class]="look.assign" (click)="$event.stopPropagation(); assignTag(tag.id)">+</button>
                  }
                  <button
                    type="button"
                    title="Editar etiqueta"
                    class="ml-1 cursor-pointer text-white/50 opacity-0 transition-opacity duration-150 group-hover:opacity-100 hover:text-white"
                    (click)="$event.stopPropagation(); startEditingTag(tag)"
                  >
                    ✏️
                  </button>
                  <button
                    type="button"
                    title="Eliminar etiqueta"
                    class="ml-1 cursor-pointer text-red-400/50 opacity-0 transition-opacity duration-150 group-hover:opacity-100 hover:text-red-400"
                    (click)="$event.stopPropagation(); deleteGlobalTag(tag.id)"
                  >
                    🗑️
                  </button>
                </div>
              }
            }
          </div>
        }
      </div>

      <div class="mb-6">
        <h3 class="mb-3 text-lg font-medium text-gray-300">Etiquetas Asignadas a este Perfil</h3>
        @if (assignedTags().length === 0) {
          <p class="text-gray-400">Este perfil no tiene etiquetas asignadas.</p>
        } @else {
          <div class="flex flex-wrap gap-2">
            @for (tag of assignedTags(); track $index) {
              <span class="rounded-full px-3 py-1 text-sm text-white wrap-anywhere" [style.background-color]="tag.color">{{ tag.name }}</span>
            }
          </div>
        }
      </div>

      <div [class]="look.row">
        <button type="button" [class]="look.cancel" (click)="close.emit()">Cancelar</button>
        <button type="button" [class]="look.submit" (click)="onSave()">Guardar Cambios</button>
      </div>
    </app-dialog-frame>
  `,
})
export class ManageTags implements OnInit {
  private readonly tagManager = inject(TagManager);
  private readonly profileManager = inject(ProfileManager);
  private readonly toastService = inject(ToastService);
  private readonly injector = inject(Injector);
  private readonly host: HTMLElement = inject(ElementRef).nativeElement;

  readonly profileInput = input.required<Profile>();
  readonly save = output<Profile>();
  readonly close = output<void>();
  readonly showConfirmation = output<ConfirmationRequest>();

  protected readonly tags = toSignal(this.tagManager.tags$, { requireSync: true });

  readonly assignedTagIds = signal<string[]>([]);
  readonly newTagName = signal('');
  readonly newTagColor = signal(randomColor());
  readonly editingTagId = signal<string | null>(null);
  readonly editTagName = signal('');
  readonly editTagColor = signal(NO_EDIT_COLOR);

  protected readonly look = {
    ...FORM_LOOK,
    assign: 'ml-2 cursor-pointer font-bold text-white/70 hover:text-white',
  };

  ngOnInit(): void {
    this.assignedTagIds.set([...(this.profileInput().tags ?? [])]);
  }

  /** The assigned ids that name a tag of the current list, in the order they were assigned. */
  protected assignedTags(): GlobalTag[] {
    this.tags(); // follow the list
    return this.tagManager.resolveTags(this.assignedTagIds());
  }

  async addGlobalTag(): Promise<void> {
    const name = this.newTagName().trim();
    if (!name) return;
    try {
      await this.tagManager.addTag(name, this.newTagColor());
    } catch (error) {
      console.error('Error creating tag:', error);
      this.toastService.error('Error al crear etiqueta', 'No se pudo crear la etiqueta. Inténtalo de nuevo.');
      return;
    }
    this.toastService.success('Etiqueta creada', `La etiqueta "${name}" ha sido creada exitosamente.`);
    this.newTagName.set('');
    this.newTagColor.set(randomColor());
  }

  startEditingTag(tag: GlobalTag): void {
    this.editingTagId.set(tag.id);
    this.editTagName.set(tag.name);
    this.editTagColor.set(tag.color);
    // The chip and its button are gone: the keyboard goes on in the edit row.
    afterNextRender(() => this.host.querySelector<HTMLElement>('.tag-edit-form input')?.focus(), {
      injector: this.injector,
    });
  }

  async saveEditedTag(): Promise<void> {
    const id = this.editingTagId();
    const name = this.editTagName().trim();
    if (id === null || !name) return;
    try {
      await this.tagManager.updateTag(id, name, this.editTagColor());
    } catch (error) {
      console.error('Error updating tag:', error);
      this.toastService.error('Error al actualizar etiqueta', 'No se pudo actualizar la etiqueta. Inténtalo de nuevo.');
      return;
    }
    this.toastService.success('Etiqueta actualizada', 'La etiqueta ha sido actualizada exitosamente.');
    // Only this edit ends: another tag that the user began editing meanwhile stays open.
    if (this.editingTagId() === id) this.cancelEditingTag();
  }

  cancelEditingTag(): void {
    this.editingTagId.set(null);
    this.editTagName.set('');
    this.editTagColor.set(NO_EDIT_COLOR);
  }

  deleteGlobalTag(id: string): void {
    const tag = this.tagManager.findTag(id);
    if (!tag) return;
    const { name } = tag;
    this.showConfirmation.emit({
      title: 'Eliminar Etiqueta',
      message: `¿Estás seguro de que quieres eliminar la etiqueta "${name}"? Solo se puede eliminar si no está asignada a ningún perfil.`,
      onConfirm: async () => {
        try {
          await this.tagManager.removeTag(id);
        } catch (error) {
          console.error('Error deleting tag:', error);
          this.toastService.error(
            'Error al eliminar etiqueta',
            'No se puede eliminar la etiqueta porque está asignada a uno o más perfiles.',
          );
          return;
        }
        this.toastService.success('Etiqueta eliminada', `La etiqueta "${name}" ha sido eliminada exitosamente.`);
      },
    });
  }

  assignTag(id: string): void {
    if (!this.isTagAssigned(id)) this.assignedTagIds.update((ids) => [...ids, id]);
  }

  unassignTag(id: string): void {
    this.assignedTagIds.update((ids) => ids.filter((x) => x !== id));
  }

  toggleTagAssignment(id: string): void {
    if (this.isTagAssigned(id)) this.unassignTag(id);
    else this.assignTag(id);
  }

  isTagAssigned(id: string): boolean {
    return this.assignedTagIds().includes(id);
  }

  onSave(): void {
    // The native side replaces the record whole: start from the store's copy, which has what
    // events brought in while the dialog was open, and change only the tags.
    this.save.emit({ ...this.profileManager.latest(this.profileInput()), tags: [...this.assignedTagIds()] });
  }

  protected onNewTagKeyDown(event: KeyboardEvent): void {
    if (!isPlainKey(event, 'Enter')) return;
    event.preventDefault();
    void this.addGlobalTag();
  }

  protected onDocumentClick(event: MouseEvent): void {
    if (this.editingTagId() === null) return;
    const target = event.target as Element | null;
    if (!target?.closest?.('.tag-edit-form')) this.cancelEditingTag();
  }

  protected onDocumentKeyDown(event: KeyboardEvent): void {
    if (!isPlainKey(event, 'Escape')) return;
    if (this.editingTagId() !== null) this.cancelEditingTag();
    else this.close.emit();
  }

  protected valueOf(event: Event): string {
    return (event.target as HTMLInputElement).value;
  }
}
