#!/usr/bin/env bash
# Installs what is missing, checks the layout of the lines changed since the last landing, then
# builds and runs every test: the debug build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded ones under ThreadSanitizer, each fuzz target for a few
# seconds, and the browser build played in headless Chromium with a phone's viewport.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
hexhive_install_missing "${hexhive_packages[@]}" "${hexhive_test_packages[@]}" "${hexhive_web_packages[@]}"
jobs=$(nproc)

echo "== layout of the lines changed since .ci/format-base"
bash tools/check_format.sh

# The tests that play the game in a window on the real clock: they run one at a time after the
# others, so a busy machine does not starve their frames, and each gets a second try, since what
# they see depends on how fast the machine draws.
window_tests='RenderScreenshot|RenderStress|TouchWindow|RecordWindow|TutorialScreenshot|DiskAudio'
run_tests() {
  ctest --test-dir "$1" -j "$jobs" --output-on-failure -E "$window_tests"
  ctest --test-dir "$1" -j 1 --output-on-failure --repeat until-pass:2 -R "$window_tests"
}

echo "== debug build and tests"
cmake --preset debug >/dev/null
cmake --build build/debug -j "$jobs"
run_tests build/debug

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
# The debug build is the peer whose save bytes the sanitizer build must match.
HEXHIVE_PEER_BINARY="$PWD/build/debug/hexhive" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build/asan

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

echo "== browser build, played on a phone's viewport in headless Chromium"
hexhive_web_setup
cmake --preset web >/dev/null
cmake --build build/web-obj -j "$jobs"
# The test's one npm package (puppeteer-core, pinned by the lock file) drives the installed
# Chromium and downloads no browser of its own.
if [ ! tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
node --test tests/web/phone.test.mjs
