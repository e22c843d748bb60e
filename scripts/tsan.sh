#!/usr/bin/env bash
# Builds the tests of the program's threads under ThreadSanitizer (GCC) in its own build folder and runs them:
# the link (its socket thread and frame reading), the engine (aside merges and redisplays, picture checks,
# printing), the foundation (core, ui, texts, the toolkit's aside jobs), the database (the push trace's writer
# aside), the speech service's thread (audio) and the host (the whole program started under it). Not part of
# scripts/test.sh nor of CI: about 9 minutes on 4 cores (the build about 4 from a warm compiler cache, under one when
# little changed; the tests under 5, link_tests alone 4 and a half and host_tests 2 and a half beside it).
#   scripts/tsan.sh [ctest arguments ...]   (for example -R link_tests)
# Where our values cross threads through Qt, the hand-over is marked in the code (merrow/core/thread_handover.h); the
# suppressions (scripts/tsan.supp) cover only what Qt's own libraries do on their side. Any report fails the run:
# each test exits with 66 when ThreadSanitizer reported something, and the reports are counted at the end.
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
    -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DKDS_TEST_TIMEOUT=1200
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${TESTS[@]}"
built=$(date +%s)
echo "Build took $((built - start)) s"
# die_after_fork=0: the program and the speech tests start speech-dispatcher from a process that already has threads;
# ThreadSanitizer would otherwise end the process there (the program then never draws its first page).
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:report_signal_unsafe=0:die_after_fork=0}
pattern="^($(IFS='|'; echo "${TESTS[*]}"))\$"
cd "$BUILD_DIR"
log=$(mktemp)
status=0
ctest --output-on-failure --parallel "$JOBS" --timeout 1800 -R "$pattern" "$@" 2>&1 | tee "$log" || status=$?
reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
rm -f "$log"
echo "Tests took $(( $(date +%s) - built )) s; ThreadSanitizer reports: $reports"
if [ "$reports" -ne 0 ] && [ "$status" -eq 0 ]; then
    status=66
fi
exit $status
