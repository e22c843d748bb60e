#!/usr/bin/env bash
# Installs what is missing, builds, then starts the display (under xvfb-run when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug}
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target vazzik_brolt

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/host/vazzik_brolt" "$@"
fi
exec "$BUILD_DIR/host/vazzik_brolt" "$@"
