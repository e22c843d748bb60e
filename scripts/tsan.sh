#!/usr/bin/env bash
# Builds the tests of the program's threads under ThreadSanitizer (GCC) in its own build folder and runs them:
# the link (its socket thread and frame reading), the engine (aside merges and redisplays, picture checks,
# printing), the foundation (core, ui, texts, the toolkit's aside jobs), the database (the push trace's writer
# aside) and the host. Not part of scripts/test.sh nor of CI: about 12 minutes on 4 cores (the build 6 to 7, the
# tests 5: the host's program under ThreadSanitizer does not draw its first page within its tests' waits, and
# host_tests ends at its 300 s limit).
#   scripts/tsan.sh [ctest arguments ...]   (for example -R link_tests)
# Qt's libraries are not instrumented: the suppressions (scripts/tsan.supp) cover only Qt's own hand-overs
# between threads, which ThreadSanitizer cannot see; a race in project code is reported and fails the run. A
# hand-over through Qt with no Qt function on either stack (a QThreadPool job taken from the queue by a thread
# already running, an object of a thread that has ended) is reported too: its value is written before the
# hand-over and read after it, never by both sides at once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps

BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}
TESTS=(link_tests engine_tests kds_state_tests audio_tests ops_tests printing_tests core_tests ui_tests l10n_tests
    merrow_core_tests database_tests host_tests)
start=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDS_UNITY_BUILD=ON -DKDS_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1"
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${TESTS[@]}"
built=$(date +%s)
echo "Build took $((built - start)) s"
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:report_signal_unsafe=0}
pattern="^($(IFS='|'; echo "${TESTS[*]}"))\$"
cd "$BUILD_DIR"
status=0
ctest --output-on-failure --parallel "$JOBS" --timeout 1800 -R "$pattern" "$@" || status=$?
echo "Tests took $(( $(date +%s) - built )) s"
exit $status
