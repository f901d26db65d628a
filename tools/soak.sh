#!/usr/bin/env bash
# Soak run: the headless autoplay demo for N game hours on one data folder, sampling the game
# time reached, the process's memory and the save file's size every half wall second (a stepped
# headless game hour takes a few wall seconds), then a restart on the same folder to show that
# the save it left starts again with every node.
#
#   bash tools/soak.sh [HOURS] [DATA_DIR]     (default 1 hour, a fresh temporary folder)
#   SOAK_INTERVAL=2 bash tools/soak.sh 24     (sample every 2 wall seconds)
#
# Uses the release build (built when missing). Prints one line per sample and a summary; exits
# 1 when the run fails, a file was kept aside, or the restart does not bring back every node.
set -euo pipefail
cd "$(dirname "$0")/.."

hours=${1:-1}
data=${2:-$(mktemp -d -t hexhive-soak-XXXXXX)}
mkdir -p "$data"
binary=build/release/hexhive
if [ ! -x "$binary" ]; then
  cmake --preset release >/dev/null
  cmake --build build/release -j "$(nproc)" --target hexhive >/dev/null
fi

seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
echo "soak: $hours game hour(s) = $seconds game seconds, data folder $data"
"$binary" --headless --autoplay --seed 1 --seconds "$seconds" --data-dir "$data" \
  --report "$data/soak-report.json" >"$data/soak.log" 2>"$data/soak.err" &
pid=$!

printf '%8s %10s %10s %10s %12s\n' "wall s" "game s" "rss MiB" "peak MiB" "save bytes"
start=$(date +%s)
peak=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo 0)
  hwm=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ "${hwm:-0}" -gt "$peak" ] && peak=$hwm
  size=$(stat -c %s "$data/SaveFile.es3" 2>/dev/null || echo 0)
  # The demo prints "autoplay  <game seconds>s ..." every ten game seconds.
  game=$(tail -n 1 "$data/soak.log" 2>/dev/null | awk '{ sub("s$", "", $2); print $2 + 0 }')
  printf '%8d %10s %10s %10s %12s\n' "$(( $(date +%s) - start ))" "${game:-0}" "${rss:-0}" "$peak" "$size"
  sleep "${SOAK_INTERVAL:-0.5}"
done
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "soak: the run ended with status $status:" >&2
  cat "$data/soak.err" >&2
  exit 1
fi

tail -n 1 "$data/soak.log"
python3 - "$data/soak-report.json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
print("soak: game seconds %.0f, frames %d, nodes %d, connections %d, tiles opened %d, frame ms p50 %.3f p99 %.3f"
      % (r["gameSeconds"], r["frames"], r["nodes"], r["connections"], r["tilesOpened"], r["frameMsP50"], r["frameMsP99"]))
EOF
echo "soak: peak memory ${peak} MiB, save file $(stat -c %s "$data/SaveFile.es3") bytes"

if ls "$data" | grep -q '\.corrupt-'; then
  echo "soak: a file was kept aside:" >&2
  ls "$data" >&2
  exit 1
fi
nodes=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["nodes"])' "$data/soak-report.json")
"$binary" --headless --frames 120 --data-dir "$data" --report "$data/restart-report.json" >/dev/null
again=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["nodes"])' "$data/restart-report.json")
if [ "$again" -ne "$nodes" ]; then
  echo "soak: the restart brought back $again of $nodes nodes" >&2
  exit 1
fi
echo "soak: the restart brought back all $nodes nodes"
