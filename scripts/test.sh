#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test. Exits non-zero on any failure.
# CI settings: the libraries and the test programs as unity builds, no benchmarks (scripts/bench.sh builds
# those), no debug information (-g0: a crash file's backtrace names functions from the symbol table either
# way; a debugger wants KDS_DEBUG_FLAGS=-g) and QML as byte code only (no ahead-of-time C++);
# KDS_UNITY_BUILD=OFF, KDS_BUILD_BENCH=ON, KDS_DEBUG_FLAGS=-g or KDS_QML_AOT=ON in the environment change that.
# CTest runs one more test than there are cores: the program-level test mostly waits on the program it
# starts.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
start=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} \
    -DKDS_UNITY_BUILD=${KDS_UNITY_BUILD:-ON} -DKDS_BUILD_BENCH=${KDS_BUILD_BENCH:-OFF} -DKDS_QML_AOT=${KDS_QML_AOT:-OFF} \
    -DCMAKE_CXX_FLAGS_DEBUG="${KDS_DEBUG_FLAGS:--g0}"
cmake --build "$BUILD_DIR" --parallel "$JOBS"
built=$(date +%s)
echo "Build took $((built - start)) s"
(cd "$BUILD_DIR" && ctest --output-on-failure --parallel "$((JOBS + 1))" --timeout 300)
echo "Tests took $(( $(date +%s) - built )) s"
