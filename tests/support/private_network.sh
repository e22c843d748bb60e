#!/usr/bin/env bash
# Runs a program-level test (one that starts the program, the screen assembly or a demo peer) in a network
# namespace of its own, holding only the loopback interface, up and with multicast. No answer of another
# program on this machine reaches what runs inside (another display's or a demo cashier's answer to the LAN
# search), nothing it sends (the LAN search, the operations screen's pings of the gateway and public DNS
# servers) leaves it, and every port it listens on is its own. As root the namespace is made directly,
# otherwise inside a user namespace where the system allows one. Where neither is possible the test runs on
# this machine's network, and says so first.
#   private_network.sh <program> [arguments ...]
set -u

if [ "${KDS_PRIVATE_NETWORK:-}" = "inside" ]; then
  unset KDS_PRIVATE_NETWORK
  # Multicast stays on the loopback interface: a LAN search inside finds what runs inside, and nothing else.
  ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo || {
    echo "private_network: the loopback interface could not be set up" >&2
    exit 1
  }
  exec "$@"
fi

why="unshare or ip is not installed"
if command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1; then
  for mode in "--net" "--user --map-root-user --net"; do
    # shellcheck disable=SC2086 # the mode is a list of options
    if out=$(unshare $mode ip link set lo up 2>&1); then
      export KDS_PRIVATE_NETWORK=inside
      # shellcheck disable=SC2086
      exec unshare $mode "$0" "$@"
    fi
    why="unshare $mode: ${out:-refused}"
  done
fi
echo "private_network: no network namespace of its own here ($why); the test runs on this machine's network," \
  "where answers of other programs to the LAN search reach the program under test" >&2
exec "$@"
