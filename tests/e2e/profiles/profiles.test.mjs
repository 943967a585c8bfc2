// Profiles added, changed and removed from the front-end's page of the real program: the
// answers, profiles.json after every step, and the browser-data folders on disk.
import assert from 'node:assert/strict';
import { access, lstat, mkdir, readFile, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { assertFileHolds, assertList, startProgram, UUID_V4 } from './program.mjs';

const exists = (path) => lstat(path).then(() => true, () => false);

// Browser data as an engine leaves it in a folder it has used.
async function fillFolder(folder) {
  await mkdir(join(folder, 'Local Storage'), { recursive: true });
  await writeFile(join(folder, 'Local Storage', 'store.db'), 'logged-in session');
  await writeFile(join(folder, 'Cookies'), 'session=1');
}

describe('profiles through the front-end page', () => {
  let program, invoke;
  // What the program should hold, in list order.
  const list = [];

  const failureLine = (id) => `Failed to delete directory for profile ${id}: `;
  const failureLines = (id) => program.app.stderr.split('\n').filter((line) => line.startsWith(failureLine(id)));
  // Standard error reaches the test apart from the command's answer, so wait for the line.
  async function waitForFailureLine(id) {
    const deadline = Date.now() + 10000;
    while (failureLines(id).length === 0 && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.equal(failureLines(id).length, 1, program.app.stderr);
  }

  async function assertHolds(answer, message) {
    assertList(answer, list, message);
    await assertFileHolds(program.profilesFile, list);
    assertList(await invoke('get_profiles'), list, `${message}, read back`);
  }

  before(async () => {
    program = await startProgram();
    invoke = program.invoke;
  });

  after(async () => {
    await program?.stop();
  });

  it('answers an empty list, and writes no file before the first change', async () => {
    assertList(await invoke('get_profiles'), [], 'first start');
    assert.equal(await exists(program.profilesFile), false);
  });

  it('adds each profile last, with a new id and the next folder, which is not made yet', async () => {
    const cases = [
      [{ name: 'Trabajo', number: '600 000 000' }, '600 000 000'],
      [{ name: 'Casa' }, null],
      [{ name: '', number: null }, null],
      [{ name: 'Trabajo', number: '' }, ''],
    ];
    for (const [args, number] of cases) {
      const answer = await invoke('add_profile', args);
      const id = answer[1]?.at(-1)?.id;
      assert.match(id ?? '', UUID_V4, JSON.stringify(answer));
      assert.ok(!list.some((p) => p.id === id), 'a new id');
      const folder = join(program.appData, `profile_${list.length}`);
      list.push({
        id,
        name: args.name,
        user_data_dir: folder,
        unread: false,
        is_logged_in: false,
        number,
        muted: false,
        tags: [],
        last_notification_date: null,
      });
      await assertHolds(answer, JSON.stringify(args));
      assert.equal(await exists(folder), false, folder);
    }
  });

  it('stores the whole record update_profile gives, in either form', async () => {
    const [, second, third] = list;
    const full = {
      ...second,
      name: 'Casa "Ñ" \\ / \n\u001f\u007f',
      unread: true,
      is_logged_in: true,
      number: '+34 600',
      muted: true,
      tags: ['t2', 't1', 't2', ''],
      last_notification_date: '2024-05-01T10:00:00+02:00',
    };
    const cases = [
      ['every field but the id, with a name that needs escapes', full],
      [
        'tags given as names and stray values keep only their texts',
        { ...full, tags: ['a', { name: 'b' }, { id: 'c' }, 5, null, ['d'], 'a', ''] },
        { ...full, tags: ['a', 'b', 'a', ''] },
      ],
      ['no number and no date again', { ...full, number: null, last_notification_date: null }],
      [
        'the nine-element array form',
        [third.id, 'Tercera', third.user_data_dir, false, true, '611', true, ['x'], '2024-12-31T23:59:59Z'],
        { ...third, name: 'Tercera', is_logged_in: true, number: '611', muted: true, tags: ['x'], last_notification_date: '2024-12-31T23:59:59Z' },
      ],
    ];
    for (const [what, sent, stored = sent] of cases) {
      const answer = await invoke('update_profile', { profile: sent });
      list[list.findIndex((p) => p.id === stored.id)] = stored;
      await assertHolds(answer, what);
    }
  });

  it('refuses arguments that cannot be read, and changes nothing', async () => {
    const withoutTags = { ...list[0] };
    delete withoutTags.tags;
    const invalid = (key, command, reason) => `invalid args \`${key}\` for command \`${command}\`: ${reason}`;
    const cases = [
      ['update_profile', { profile: withoutTags }, invalid('profile', 'update_profile', 'missing field `tags`')],
      ['update_profile', { profile: { ...list[0], tags: null } }, invalid('profile', 'update_profile', 'Expected array for tags')],
      [
        'update_profile',
        { profile: [list[0].id, 'X', '/x'] },
        invalid('profile', 'update_profile', 'invalid length 5, expected struct Profile with 9 elements'),
      ],
      ['update_profile', {}, invalid('profile', 'update_profile', 'command update_profile missing required key profile')],
      ['add_profile', { number: '1' }, invalid('name', 'add_profile', 'command add_profile missing required key name')],
      ['remove_profile', { name: 'x' }, invalid('id', 'remove_profile', 'command remove_profile missing required key id')],
    ];
    for (const [command, args, text] of cases) {
      assert.deepEqual(await invoke(command, args), ['error', 'string', text], command);
    }
    await assertFileHolds(program.profilesFile, list);
    assertList(await invoke('get_profiles'), list, 'after the refusals');
  });

  it('saves the list unchanged for an id that no profile has', async () => {
    const unknown = { ...list[0], id: '00000000-0000-4000-8000-000000000000', name: 'Nadie' };
    // Another writer's contents show whether the file was written again.
    await writeFile(program.profilesFile, '[]');
    await assertHolds(await invoke('update_profile', { profile: unknown }), 'update_profile');
    await writeFile(program.profilesFile, '[]');
    await assertHolds(await invoke('remove_profile', { id: unknown.id }), 'remove_profile');
  });

  it('removes a profile with its folder; the successor gets a folder of its own not yet on disk', async () => {
    const [removed] = list.splice(1, 1);
    await fillFolder(removed.user_data_dir);
    // A folder that no listed profile names but that holds someone's browser data, such as
    // one left behind by an earlier removal, is no new profile's either.
    const leftover = join(program.appData, 'profile_4');
    await fillFolder(leftover);

    await assertHolds(await invoke('remove_profile', { id: removed.id }), 'removal');
    assert.equal(await exists(removed.user_data_dir), false, 'the removed profile\'s folder is gone');

    const answer = await invoke('add_profile', { name: 'Sucesora' });
    const successor = answer[1]?.at(-1);
    assert.match(successor?.id ?? '', UUID_V4, JSON.stringify(answer));
    const folder = successor.user_data_dir;
    assert.notEqual(folder, removed.user_data_dir);
    assert.notEqual(folder, leftover);
    assert.ok(!list.some((p) => p.user_data_dir === folder), `${folder} is no listed profile's`);
    assert.ok(folder.startsWith(join(program.appData, 'profile_')), folder);
    assert.equal(await exists(folder), false, `${folder} does not exist`);
    assert.equal(await readFile(join(leftover, 'Cookies'), 'utf8'), 'session=1');
    list.push({ ...successor });
    await assertHolds(answer, 'successor');

    // A profile whose folder was never made still goes, with the failure line; it comes
    // after any line of the two removals above, which must have none.
    const [never] = list.splice(list.length - 1, 1);
    await assertHolds(await invoke('remove_profile', { id: never.id }), 'never opened');
    await waitForFailureLine(never.id);
    assert.deepEqual(failureLines(removed.id), []);
    assert.deepEqual(failureLines('00000000-0000-4000-8000-000000000000'), []);
  });

  it('leaves whatever is not the profile\'s own folder, says so, and still removes the profile', async () => {
    const { appData, home } = program;
    const elsewhere = join(home.path, 'elsewhere');
    await fillFolder(elsewhere);
    await symlink(elsewhere, join(appData, 'linked'));
    await writeFile(join(appData, 'keep'), 'keep');
    await fillFolder(list[0].user_data_dir);

    const cases = [
      ['a folder outside the application-data folder', elsewhere],
      // Spelt out: join() would take the .. away.
      ['a path that climbs out with ..', `${appData}/../elsewhere`],
      ['a link inside that leads outside', join(appData, 'linked')],
      ['the application-data folder itself', appData],
      ['a file, not a folder', join(appData, 'keep')],
      ['the folder of another profile', list[0].user_data_dir],
    ];
    for (const [what, folder] of cases) {
      const added = (await invoke('add_profile', { name: what }))[1].at(-1);
      const profile = { ...added, user_data_dir: folder };
      assert.equal((await invoke('update_profile', { profile }))[0], 'ok', what);
      await assertHolds(await invoke('remove_profile', { id: profile.id }), what);
      await waitForFailureLine(profile.id);

      assert.equal(await readFile(join(elsewhere, 'Cookies'), 'utf8'), 'session=1', what);
      assert.ok((await lstat(join(appData, 'linked'))).isSymbolicLink(), what);
      assert.equal(await readFile(join(appData, 'keep'), 'utf8'), 'keep', what);
      assert.equal(await readFile(join(list[0].user_data_dir, 'Cookies'), 'utf8'), 'session=1', what);
    }
    await access(join(appData, 'profile_4', 'Cookies'));
  });
});
