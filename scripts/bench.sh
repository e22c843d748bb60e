#!/usr/bin/env bash
# Builds the benchmarks (bench/) in Release in their own build folder and runs them, offscreen.
#   scripts/bench.sh [name_bench ...]   (all of them when no name is given)
# CI does not build them (scripts/test.sh turns KDS_BUILD_BENCH off); speed figures come from here.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps

BUILD_DIR=${BENCH_BUILD_DIR:-build-release}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKDS_BUILD_BENCH=ON -DKDS_BUILD_TESTS=ON
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in bench/*_bench.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${names[@]}"
for name in "${names[@]}"; do
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/$name"
done
