#!/usr/bin/env bash
# scripts/run.sh builds with JOBS parallel jobs when JOBS is set (a machine shared with other builds):
# run it over stand-ins for dpkg-query (everything installed) and cmake (records its arguments, fails the
# build so that nothing starts), then look at the build's arguments.
set -euo pipefail
root=$1
stub=$(mktemp -d)
trap 'rm -rf "$stub"' EXIT
cat >"$stub/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
cat >"$stub/cmake" <<'STUB'
#!/bin/sh
echo "$*" >>"$KDS_STUB_LOG"
case "$*" in *--build*) exit 3 ;; esac
STUB
chmod +x "$stub/dpkg-query" "$stub/cmake"
export KDS_STUB_LOG="$stub/log"
if JOBS=2 PATH="$stub:$PATH" bash "$root/scripts/run.sh" >"$stub/out" 2>&1; then
  echo "run.sh went on after a failed build" >&2
  exit 1
fi
grep -q -- '--build build --parallel 2 ' "$stub/log" || { echo "build call: $(grep -- --build "$stub/log")" >&2; exit 1; }
