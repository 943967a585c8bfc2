// What a test may do as to users. Root can act as any user. An ordinary user can act only as
// itself, also inside the user namespace of a namespace suite (enter_namespace.sh), where it
// stands as root over its own files. What only root can do is skipped, with its reason, and
// written to $CORVANE_SKIP_LOG for the test command's summary.
import { execFileSync } from 'node:child_process';
import { appendFileSync, readFileSync } from 'node:fs';

// The rows "inside outside count" of this process's user or group id map.
function idMap(kind) {
  return readFileSync(`/proc/self/${kind}_map`, 'utf8')
    .trim()
    .split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number));
}

const outside = (kind, id) => {
  const row = idMap(kind).find(([inside, , count]) => id >= inside && id < inside + count);
  return row && row[1] + (id - row[0]);
};

// Whether this process may become `uid`: it is root, and `uid` exists in its user namespace.
export function canBecome(uid) {
  return process.getuid() === 0 && outside('uid', uid) !== undefined;
}

// Whether this process stands as root only inside a user namespace of an ordinary user's own.
function inUserNamespace() {
  return process.getuid() === 0 && outside('uid', 0) !== 0;
}

// What goes before a command to run it, from root in a user namespace of the user's, as that
// user again: in a user namespace below, which maps the user's ids back.
const backTo = (uid, gid) => ['unshare', '--user', `--map-user=${uid}`, `--map-group=${gid}`, '--'];

// The command that runs `bin` with `args` as the ordinary user who runs the tests: as itself
// where it stands as root in its user namespace (where root's rights pass permission bits); as
// is otherwise.
export function asTheUser(bin, args = []) {
  if (!inUserNamespace()) return { bin, args };
  const [command, ...rest] = [...backTo(outside('uid', 0), outside('gid', 0)), bin, ...args];
  return { bin: command, args: rest };
}

// Why this user may not make a mount namespace of its own here, or undefined where it may. Some
// kernels and security modules refuse an ordinary user the user namespace it needs.
export function privateMountsRefused() {
  if (process.getuid() === 0) return undefined;
  try {
    execFileSync('unshare', ['--user', '--map-root-user', '--mount', '--', 'true'], { stdio: ['ignore', 'ignore', 'pipe'] });
    return undefined;
  } catch (error) {
    const why = String(error.stderr ?? error.message).trim();
    return `this user may not make a private mount namespace here (${why}); run the tests as root, or in a container, to run it`;
  }
}

// The command that runs `command` (a list) in a mount namespace of its own, after the shell
// script `setup` has run there with `args` as $1, $2...: root makes it itself; an ordinary user
// makes it in a user namespace of its own, and then runs `command` as itself again unless
// `asRoot`.
export function withPrivateMounts({ setup, args = [], command, asRoot = false }) {
  const script = `${setup}\nshift ${args.length}\nexec "$@"`;
  if (process.getuid() === 0) return { bin: 'unshare', args: ['--mount', '--', 'sh', '-ec', script, 'sh', ...args, ...command] };
  const back = asRoot ? [] : backTo(process.getuid(), process.getgid());
  return {
    bin: 'unshare',
    args: ['--user', '--map-root-user', '--mount', '--', 'sh', '-ec', script, 'sh', ...args, ...back, ...command],
  };
}

// Skips the running test `t` of node:test for `reason`; `privileges` where only root could run
// it, which a run as root must never meet.
export function skip(t, reason, { privileges = true } = {}) {
  const log = process.env.CORVANE_SKIP_LOG;
  if (log) {
    const name = [process.env.CORVANE_TEST_NAME, t.name].filter(Boolean).join(': ');
    appendFileSync(log, `${privileges ? 'privileges' : 'other'}\t${name}\t${reason}\n`);
  }
  t.skip(reason);
}
