// Tags added, changed and removed from the front-end's page of the real program: the answers
// and global-tags.json after every step, and the refusal while a stored profile carries a tag.
import assert from 'node:assert/strict';
import { lstat, readFile, writeFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';

import { assertFileHolds, assertList, startProgram, UUID_V4 } from './program.mjs';

describe('tags through the front-end page', () => {
  let program, invoke;
  // What global-tags.json should hold, in list order.
  let list = [];

  // The file in compact form: a call that leaves it so did not write it.
  const writeCompact = () => writeFile(program.tagsFile, JSON.stringify(list));
  const assertNotWritten = async (message) =>
    assert.equal(await readFile(program.tagsFile, 'utf8'), JSON.stringify(list), message);

  before(async () => {
    program = await startProgram();
    invoke = program.invoke;
  });

  after(async () => {
    await program?.stop();
  });

  it('answers an empty list, and makes no file, when there is none', async () => {
    assertList(await invoke('get_tags'), [], 'first start');
    await assert.rejects(lstat(program.tagsFile));
  });

  it('adds each new name last with a new id; names differ by any byte', async () => {
    const cases = [
      ['Trabajo', '#ff0000'],
      ['trabajo', '#00ff00'],
      ['Trabajo ', '#0000ff'],
      [' Trabajo', '#000000'],
      ['Familia "Ñ" \\ / \n\u001f', '#ffffff'],
    ];
    for (const [name, color] of cases) {
      const answer = await invoke('add_tag', { name, color });
      const id = answer[1]?.at(-1)?.id;
      assert.match(id ?? '', UUID_V4, JSON.stringify(answer));
      assert.ok(!list.some((t) => t.id === id), 'a new id');
      list.push({ id, name, color });
      assertList(answer, list, name);
      await assertFileHolds(program.tagsFile, list);
    }
    assertList(await invoke('get_tags'), list, 'read back');
  });

  it('answers the list unchanged, writing nothing, for a taken name or an unknown id', async () => {
    await writeCompact();
    const cases = [
      ['add_tag', { name: 'Trabajo', color: '#123456' }],
      ['update_tag', { id: list[1].id, name: 'Trabajo', color: '#123456' }],
      ['update_tag', { id: '00000000-0000-4000-8000-000000000000', name: 'Nueva', color: '#123456' }],
    ];
    for (const [command, args] of cases) {
      assertList(await invoke(command, args), list, JSON.stringify(args));
      await assertNotWritten(JSON.stringify(args));
    }
  });

  it('refuses arguments that cannot be read, and writes nothing', async () => {
    await writeCompact();
    const invalid = (key, command, reason) => `invalid args \`${key}\` for command \`${command}\`: ${reason}`;
    const cases = [
      ['add_tag', { color: '#123456' }, invalid('name', 'add_tag', 'command add_tag missing required key name')],
      ['add_tag', { name: 'X' }, invalid('color', 'add_tag', 'command add_tag missing required key color')],
      ['add_tag', { name: 5, color: '#123456' }, invalid('name', 'add_tag', 'invalid type: integer `5`, expected a string')],
      [
        'update_tag',
        { id: list[0].id, name: 'X' },
        invalid('color', 'update_tag', 'command update_tag missing required key color'),
      ],
      ['remove_tag', { name: 'Trabajo' }, invalid('id', 'remove_tag', 'command remove_tag missing required key id')],
    ];
    for (const [command, args, text] of cases) {
      assert.deepEqual(await invoke(command, args), ['error', 'string', text], command);
    }
    await assertNotWritten('after the refusals');
  });

  it('renames or recolours a tag in its place, keeping its own name if asked', async () => {
    const cases = [
      [list[0].id, 'Trabajo', '#abcdef'],
      [list[2].id, 'Oficina', '#111111'],
    ];
    for (const [id, name, color] of cases) {
      await writeCompact();
      const answer = await invoke('update_tag', { id, name, color });
      list = list.map((t) => (t.id === id ? { id, name, color } : t));
      assertList(answer, list, name);
      await assertFileHolds(program.tagsFile, list);
    }
  });

  it('will not remove a tag that a stored profile carries; its name there does not count', async () => {
    const added = (await invoke('add_profile', { name: 'Ana' }))[1][0];
    const profile = { ...added, tags: [list[0].id, list[1].name] };
    assert.equal((await invoke('update_profile', { profile }))[0], 'ok');
    const profiles = await readFile(program.profilesFile, 'utf8');
    await writeCompact();

    assert.deepEqual(await invoke('remove_tag', { id: list[0].id }), [
      'error',
      'string',
      'Cannot delete tag that is assigned to profiles',
    ]);
    await assertNotWritten('refused');
    assert.equal(await readFile(program.profilesFile, 'utf8'), profiles);

    const carriedByName = list[1].id;
    list = list.filter((t) => t.id !== carriedByName);
    assertList(await invoke('remove_tag', { id: carriedByName }), list, 'carried by name');
    await assertFileHolds(program.tagsFile, list);

    // Once the profile lets it go, it can go.
    assert.equal((await invoke('update_profile', { profile: { ...profile, tags: [] } }))[0], 'ok');
    const freed = list[0].id;
    list = list.filter((t) => t.id !== freed);
    assertList(await invoke('remove_tag', { id: freed }), list, 'freed');
    await assertFileHolds(program.tagsFile, list);
  });

  it('rewrites the list for an id no tag has, and removes every tag with the id', async () => {
    await writeCompact();
    assertList(await invoke('remove_tag', { id: 'no-such-tag' }), list, 'unknown id');
    await assertFileHolds(program.tagsFile, list);

    // Written by someone else: each call reads the file anew.
    const twin = { id: list[0].id, name: 'Gemela', color: '#222222' };
    list.push(twin);
    await writeCompact();
    list = list.filter((t) => t.id !== twin.id);
    assertList(await invoke('remove_tag', { id: twin.id }), list, 'two tags with one id');
    await assertFileHolds(program.tagsFile, list);
  });
});
