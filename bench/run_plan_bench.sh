#!/usr/bin/env bash
# Times 1 000 change rows on one file of 20 000 lines, applied in one pass,
# against `sed -i` making the same edits in one pass, and measures the peak
# memory of editing an item near the end of a 1 GiB line. Needs about
# 2.1 GiB free in the scratch folder.
#   bench/run_plan_bench.sh [scratch folder] [--rows-count N] [--line-mib N] [--runs N]
# --line-mib 0 skips the memory measurement.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch="${TMPDIR:-/tmp}"
if [[ $# -gt 0 && $1 != --* ]]; then
  scratch="$1"
  shift
fi
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target plan_rewrite_bench >/dev/null
work="$(mktemp -d "$scratch/kelvane-plan-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench/plan_rewrite_bench" --dir "$work" "$@"
