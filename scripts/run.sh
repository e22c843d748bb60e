#!/usr/bin/env bash
# Installs what is missing, builds, then starts the display (under xvfb-run when there is no display).
# Without "--cashier <address>" a fake cashier PC is started on 127.0.0.1 first (port 10002, or
# KDS_CASHIER_PORT) with the restaurant's kitchen printer beside it (port 9100, or KDS_PRINTER_PORT),
# which the display gets as one of its own printers; both stop when the display exits. Log in to
# 127.0.0.1 with staff code 1001. KDS_OUT_MODEL=split starts the demo on the split kitchen board,
# KDS_OUT_MODEL=normal on the normal one (unset: the display's own setting, the normal board at first).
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
# Build jobs, as in test.sh and bench.sh: JOBS=2 on a machine shared with other builds.
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug}
TARGETS=(vazzik_brolt)
if [ -z "$CASHIER" ]; then TARGETS+=(fake_cashier kds_demo_printer); fi
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${TARGETS[@]}"

FAKE_PID=""
stop_fake() {
  if [ -n "$FAKE_PID" ]; then
    kill "$FAKE_PID" 2>/dev/null || true
    wait "$FAKE_PID" 2>/dev/null || true
  fi
}
if [ -z "$CASHIER" ]; then
  PRINTER_PORT=${KDS_PRINTER_PORT:-9100}
  "$BUILD_DIR/tools/fake_cashier/fake_cashier" --host 127.0.0.1 --printer-port "$PRINTER_PORT" &
  FAKE_PID=$!
  trap stop_fake EXIT
  sleep 0.5
  if ! kill -0 "$FAKE_PID" 2>/dev/null; then
    echo "The fake cashier did not start (is port ${KDS_CASHIER_PORT:-10002} or ${PRINTER_PORT} taken? set KDS_CASHIER_PORT or KDS_PRINTER_PORT)." >&2
    FAKE_PID=""
  else
    # The demo's kitchen printer preseeded as one of the display's own printers (the printer management
    # page adds the same from the screen).
    # The board layout only when asked for: otherwise the display keeps its own settings.
    OUT_MODEL=()
    case "${KDS_OUT_MODEL:-}" in
      split) OUT_MODEL=(--out-model S) ;;
      normal) OUT_MODEL=(--out-model N) ;;
    esac
    "$BUILD_DIR/tools/demo_printer/kds_demo_printer" --base-dir "$BUILD_DIR/host" --port "$PRINTER_PORT" \
      ${OUT_MODEL[@]+"${OUT_MODEL[@]}"} ||
      echo "The demo printer could not be added; tickets will not print." >&2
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
