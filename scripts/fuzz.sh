#!/usr/bin/env bash
# Builds the parsers' fuzz targets (tests/fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder, and fuzzes each for a while, starting from its seeds
# and the inputs that once failed. New inputs go to build-fuzz/corpus/<target>/; a finding stops the run
# and leaves its input as build-fuzz/findings/<target>/crash-* (copy it to tests/fuzz/regressions/<target>/
# once mended, so CTest replays it).
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]   (all targets when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kds_install_deps
kds_install_deps clang

SECONDS_EACH=${1:-60}
shift || true
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
# Unity builds and lld as in CI; the whole library is instrumented for coverage and the sanitizers. Without
# UBSan's vptr and function checks: with them and the coverage, clang 14 cannot lay out coroutines
# ("Cannot represent a difference across sections").
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKDS_UNITY_BUILD=ON \
    -DKDS_BUILD_TESTS=OFF -DKDS_BUILD_BENCH=OFF -DKDS_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-unknown-warning-option" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    [ "$name" = fuzz_support ] || [ "$name" = fuzz_replay_main ] || targets+=("${name#fuzz_}")
  done
fi
programs=()
for t in "${targets[@]}"; do programs+=("fuzz_$t"); done
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${programs[@]}"

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
status=0
for t in "${targets[@]}"; do
  corpus="$BUILD_DIR/corpus/$t"
  findings="$BUILD_DIR/findings/$t"
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "tests/fuzz/corpus/$t")
  [ -d "tests/fuzz/regressions/$t" ] && inputs+=("tests/fuzz/regressions/$t")
  echo "== fuzz_$t for ${SECONDS_EACH}s"
  if ! "$BUILD_DIR/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
      -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1 "${inputs[@]}" 2>&1 |
      tee "$BUILD_DIR/findings/$t.log" | grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)"; then
    :
  fi
  if ls "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-* "$findings"/leak-* >/dev/null 2>&1; then
    echo "fuzz_$t: findings in $findings"
    status=1
  fi
done
exit $status
