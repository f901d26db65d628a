#!/usr/bin/env bash
# Runs every benchmark of hexhive_bench in a process of its own, one after another, and prints
# their lines as one table. In a single process the benchmarks skew each other: the whole-frame
# ones build and tear down maps of tens of thousands of objects, and a long run leaves the heap
# scattered for whatever comes after it.
#
#   bash tools/bench.sh [FILTER] [CORE]
#
# FILTER is a regular expression over the benchmarks' names (default: all of them); CORE pins
# every process to that core (`taskset`), for steadier figures on a busy machine.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
filter="${1:-.}"
core="${2:-}"

if [[ -n "$core" && ! "$core" =~ ^[0-9]+$ ]]; then
    echo "bench.sh: CORE must be a core's number, not '$core'" >&2
    exit 2
fi
if [[ -n "$core" ]] && ! command -v taskset >/dev/null; then
    echo "bench.sh: taskset is missing (util-linux); running unpinned" >&2
    core=""
fi

cmake --preset release >/dev/null
cmake --build build/release --target hexhive_bench >/dev/null
bench=build/release/hexhive_bench

mapfile -t names < <("$bench" --benchmark_list_tests --benchmark_filter="$filter")
if [[ ${#names[@]} -eq 0 ]]; then
    echo "bench.sh: no benchmark matches '$filter'" >&2
    exit 2
fi

run=("$bench")
[[ -n "$core" ]] && run=(taskset -c "$core" "$bench")
for name in "${names[@]}"; do
    # The name as a whole, its dots and other signs of a pattern escaped.
    exact="^$(printf '%s' "$name" | sed 's/[][\\.*^$+?(){}|]/\\&/g')\$"
    "${run[@]}" --benchmark_filter="$exact" 2>/dev/null | grep '^BM_' || echo "$name: did not run"
done
