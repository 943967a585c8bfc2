import { Injectable } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';
import { invoke } from '../core/bridge';
import { GlobalTag } from '../models/tag';

/** The page's copy of the global tag list: always the last whole list the native side answered. */
@Injectable({ providedIn: 'root' })
export class TagManager {
  private readonly tagsSubject = new BehaviorSubject<GlobalTag[]>([]);
  readonly tags$: Observable<GlobalTag[]> = this.tagsSubject.asObservable();

  constructor() {
    // Not awaited: nothing waits for the first list, and its failure is left to the global listener.
    this.loadTags();
  }

  get currentTags(): GlobalTag[] {
    return this.tagsSubject.value;
  }

  loadTags(): Promise<void> {
    return this.publish(invoke<GlobalTag[]>('get_tags'), 'Error loading tags:');
  }

  addTag(name: string, color: string): Promise<void> {
    return this.publish(invoke<GlobalTag[]>('add_tag', { name, color }), 'Error adding tag:');
  }

  updateTag(id: string, name: string, color: string): Promise<void> {
    return this.publish(invoke<GlobalTag[]>('update_tag', { id, name, color }), 'Error updating tag:');
  }

  removeTag(id: string): Promise<void> {
    return this.publish(invoke<GlobalTag[]>('remove_tag', { id }), 'Error removing tag:');
  }

  findTag(id: string): GlobalTag | undefined {
    return this.currentTags.find((t) => t.id === id);
  }

  resolveTags(ids: string[]): GlobalTag[] {
    return ids.map((id) => this.findTag(id)).filter((t): t is GlobalTag => t !== undefined);
  }

  private async publish(answer: Promise<GlobalTag[]>, failure: string): Promise<void> {
    try {
      this.tagsSubject.next(await answer);
    } catch (error) {
      console.error(failure, error);
      throw error;
    }
  }
}
