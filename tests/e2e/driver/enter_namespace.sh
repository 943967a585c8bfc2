#!/bin/sh
# Runs a test in private mount and network namespaces of its own, set up by namespace.sh. Root
# makes them itself; an ordinary user makes them inside a user namespace of its own, where it
# stands as root over its own files and nothing else. Where the kernel refuses a user that, the
# test is skipped (status 77) and says so: only root, or a container, can run it there.
here=$(dirname "$0")
if [ "$(id -u)" = 0 ]; then
  exec unshare --mount --net -- sh "$here/namespace.sh" "$@"
fi
if ! refused=$(unshare --user --map-root-user --mount --net -- true 2>&1); then
  reason="this user may not make private mount and network namespaces here ($refused); run the tests as root, or in a container, to run it"
  echo "skipped: $reason"
  if [ -n "${CORVANE_SKIP_LOG-}" ]; then
    printf 'privileges\t%s\t%s\n' "${CORVANE_TEST_NAME-$*}" "$reason" >>"$CORVANE_SKIP_LOG"
  fi
  exit 77
fi
exec unshare --user --map-root-user --mount --net -- sh "$here/namespace.sh" "$@"
