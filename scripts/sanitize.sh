#!/usr/bin/env bash
# Builds the program and runs the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (GCC), in its own build folder. Too slow for CI; run it before a release or after work on memory or
# number handling. Leaks are reported by the run's end (coroutines a test leaves suspended are among them).
#   scripts/sanitize.sh [ctest arguments ...]   (for example -R link_tests)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps

BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDS_UNITY_BUILD=ON -DKDS_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1"
cmake --build "$BUILD_DIR" --parallel "$JOBS"
# Qt's own libraries are not instrumented: their allocations pass through the sanitizer's allocator only.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0}
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$JOBS" --timeout 900 -E '^(code_format|qml_lint|layer_rules.*)$' "$@"
