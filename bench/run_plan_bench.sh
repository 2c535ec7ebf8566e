#!/usr/bin/env bash
# Times 1 000 change rows on one file of 20 000 lines, applied in one pass,
# against `sed -i` making the same edits in one pass, and measures the peak
# memory of editing an item near the end of a 1 GiB line. Needs about
# 2.1 GiB free in the scratch folder.
#   bench/run_plan_bench.sh [scratch folder] [--rows-count N] [--line-mib N] [--runs N]
# --line-mib 0 skips the memory measurement.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup plan_rewrite_bench plan-bench "$@"
"$build/bench/plan_rewrite_bench" --dir "$work" "${bench_args[@]}"
