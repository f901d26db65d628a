#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the debug build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded ones under
# ThreadSanitizer, and each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
hexhive_install_missing "${hexhive_packages[@]}" "${hexhive_test_packages[@]}"
jobs=$(nproc)

echo "== debug build and tests"
cmake --preset debug >/dev/null
cmake --build build/debug -j "$jobs"
ctest --test-dir build/debug -j "$jobs" --output-on-failure

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure

echo "== ThreadSanitizer (threaded tests)"
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$jobs" --target hexhive_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -j "$jobs" --output-on-failure -R 'Thread|BackgroundJobs|StoreSave'

echo "== Fuzz targets (${HEXHIVE_FUZZ_SECONDS:-5} s each)"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target hexhive_fuzz
for target in SaveFile:save Prefs:prefs Level:level Tuning:tuning InputScript:script; do
  name=${target%%:*}
  # New inputs go to a scratch folder; the repository's corpus is only read.
  found=$(mktemp -d)
  if ! "build/fuzz/hexhive_fuzz_$name" -max_total_time="${HEXHIVE_FUZZ_SECONDS:-5}" -timeout=20 \
      -rss_limit_mb=3072 -artifact_prefix="build/fuzz/$name-" "$found" "fuzz/corpus/${target##*:}" \
      >"build/fuzz/$name.log" 2>&1; then
    tail -n 60 "build/fuzz/$name.log"
    echo "fuzz target $name failed; the input is kept as build/fuzz/$name-*" >&2
    exit 1
  fi
  echo "$name: $(grep -E '^Done [0-9]+ runs' "build/fuzz/$name.log" || tail -n 1 "build/fuzz/$name.log")"
  rm -rf "$found"
done
