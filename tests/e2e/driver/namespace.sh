#!/bin/sh
# Runs a test inside the private mount and network namespaces that `unshare --mount --net` made:
# only the loopback device, brought up here, and mounts that end with the test.
set -e
ip link set lo up
# The resolver answers IPv4 names only where some address other than 127.0.0.1 exists
# (getaddrinfo's AI_ADDRCONFIG); a second loopback address is one.
ip addr add 127.0.0.2/8 dev lo
# X servers of other namespaces pick their display numbers apart from ours, since abstract
# sockets are per network namespace, and would replace our server's socket file: the engine's
# sandboxed processes connect through that file. A folder of our own keeps it ours.
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
# Each X server compiles its keymap into /var/lib/xkb under a name made from its display number,
# which servers of other namespaces share: two writing one file at once fail to start.
if [ -d /var/lib/xkb ]; then mount -t tmpfs -o mode=755 tmpfs /var/lib/xkb; fi
export CORVANE_E2E_NAMESPACE=1
exec "$@"
