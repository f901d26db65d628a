#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the debug build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded ones under
# ThreadSanitizer.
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
