#!/bin/sh
# Runs a test inside the private mount and network namespaces that `unshare --mount --net` made:
# only the loopback device, brought up here, and mounts that end with the test.
set -e
ip link set lo up
# The resolver answers IPv4 names only where some address other than 127.0.0.1 exists
# (getaddrinfo's AI_ADDRCONFIG); a second loopback address is one.
ip addr add 127.0.0.2/8 dev lo
export CORVANE_E2E_NAMESPACE=1
exec "$@"
