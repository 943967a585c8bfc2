import { TestBed } from '@angular/core/testing';
import { GlobalTag } from '../models/tag';
import { TagManager } from './tag-manager';
import { FakeBridge, installFakeBridge, settle } from '../../testing/fake-bridge';

const tag = (id: string, name = `tag ${id}`, color = '#00AA00'): GlobalTag => ({ id, name, color });

describe('TagManager', () => {
  let bridge: FakeBridge;
  let errors: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    bridge = installFakeBridge();
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    errors.mockRestore();
    delete window.__CORVANE__;
  });

  async function created(initial: GlobalTag[] = []) {
    bridge.answer('get_tags', { result: initial });
    const manager = TestBed.inject(TagManager);
    await settle();
    const published: GlobalTag[][] = [];
    manager.tags$.subscribe((list) => published.push(list));
    return { manager, published };
  }

  it('loads the tag list as soon as it is created', async () => {
    bridge.answer('get_tags', { hold: true });
    const manager = TestBed.inject(TagManager);
    expect(bridge.commands()).toEqual([{ command: 'get_tags', args: {} }]);
    expect(manager.currentTags).toEqual([]);
    bridge.release('get_tags', { result: [tag('a')] });
    await settle();
    expect(manager.currentTags).toEqual([tag('a')]);
  });

  it('logs a failed first load and keeps the list empty', async () => {
    bridge.answer('get_tags', { error: 'failed to read global-tags.json: EIO' });
    const manager = TestBed.inject(TagManager);
    await settle();
    expect(errors).toHaveBeenCalledWith('Error loading tags:', 'failed to read global-tags.json: EIO');
    expect(manager.currentTags).toEqual([]);
  });

  const operations = [
    { name: 'addTag', run: (m: TagManager) => m.addTag(' Trabajo ', '#12AB9F'), command: 'add_tag', args: { name: ' Trabajo ', color: '#12AB9F' }, log: 'Error adding tag:' },
    { name: 'updateTag', run: (m: TagManager) => m.updateTag('a', 'Casa', '#FFFFFF'), command: 'update_tag', args: { id: 'a', name: 'Casa', color: '#FFFFFF' }, log: 'Error updating tag:' },
    { name: 'removeTag', run: (m: TagManager) => m.removeTag('a'), command: 'remove_tag', args: { id: 'a' }, log: 'Error removing tag:' },
    { name: 'loadTags', run: (m: TagManager) => m.loadTags(), command: 'get_tags', args: {}, log: 'Error loading tags:' },
  ];

  it.each(operations)('$name sends $command unchanged and publishes the answered list', async ({ run, command, args }) => {
    const { manager, published } = await created([tag('a')]);
    bridge.answer(command, { result: [tag('b'), tag('c')] });
    await run(manager);
    expect(bridge.commands().slice(1)).toEqual([{ command, args }]);
    expect(published).toEqual([[tag('a')], [tag('b'), tag('c')]]);
  });

  it.each(operations)('$name on a rejection logs "$log", publishes nothing and fails', async ({ run, command, log }) => {
    const { manager, published } = await created([tag('a')]);
    bridge.answer(command, { error: 'Cannot delete tag that is assigned to profiles' });
    await expect(run(manager)).rejects.toBe('Cannot delete tag that is assigned to profiles');
    expect(errors).toHaveBeenCalledWith(log, 'Cannot delete tag that is assigned to profiles');
    expect(published).toEqual([[tag('a')]]);
  });

  it('resolves ids in their order, dropping ids that name no tag', async () => {
    const { manager } = await created([tag('a'), tag('b'), tag('a', 'second a')]);
    expect(manager.resolveTags(['b', 'x', 'a', 'b'])).toEqual([tag('b'), tag('a'), tag('b')]);
    expect(manager.resolveTags(['a', 'x', 'b'])).toEqual([tag('a'), tag('b')]);
    expect(manager.findTag('x')).toBeUndefined();
  });
});
