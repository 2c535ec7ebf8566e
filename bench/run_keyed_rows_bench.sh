#!/usr/bin/env bash
# Times 1 000 keyed rows on one file of 2 MiB against the same rows written
# as line and item, a whole run (T=0) and a dry run each, in pairs; goal 1.1.
# Needs about 10 MiB free in the scratch folder.
#   bench/run_keyed_rows_bench.sh [scratch folder] [--pairs N]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup keyed_rows_bench keyed-bench "$@"
"$build/bench/keyed_rows_bench" --dir "$work" "${bench_args[@]}"
