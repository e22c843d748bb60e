#!/usr/bin/env bash
# Installs what is missing, builds, then starts the display (under xvfb-run when there is no display).
# Without "--cashier <address>" a fake cashier PC is started on 127.0.0.1 first (port 10002, or
# KDS_CASHIER_PORT) and stopped when the display exits; log in to 127.0.0.1 with staff code 1001.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps

CASHIER=""
ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cashier) CASHIER="${2:?--cashier needs an address}"; shift 2 ;;
    --cashier=*) CASHIER="${1#--cashier=}"; shift ;;
    *) ARGS+=("$1"); shift ;;
  esac
done

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug}
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target vazzik_brolt fake_cashier

FAKE_PID=""
stop_fake() {
  if [ -n "$FAKE_PID" ]; then
    kill "$FAKE_PID" 2>/dev/null || true
    wait "$FAKE_PID" 2>/dev/null || true
  fi
}
if [ -z "$CASHIER" ]; then
  "$BUILD_DIR/tools/fake_cashier/fake_cashier" --host 127.0.0.1 &
  FAKE_PID=$!
  trap stop_fake EXIT
  sleep 0.5
  if ! kill -0 "$FAKE_PID" 2>/dev/null; then
    echo "The fake cashier did not start (is port ${KDS_CASHIER_PORT:-10002} taken? set KDS_CASHIER_PORT)." >&2
    FAKE_PID=""
  fi
else
  echo "Cashier PC: $CASHIER (enter it on the login screen)."
fi

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/host/vazzik_brolt" ${ARGS[@]+"${ARGS[@]}"} || status=$?
else
  "$BUILD_DIR/host/vazzik_brolt" ${ARGS[@]+"${ARGS[@]}"} || status=$?
fi
exit $status
