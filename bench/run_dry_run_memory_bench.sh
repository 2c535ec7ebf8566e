#!/usr/bin/env bash
# The peak memory of a dry run of 1 000 000 rows over 1 000 files, the table
# in SQLite; goal under 150 MiB. Needs about 150 MiB free in the scratch
# folder (the table, and the dry run's output of some 60 MiB).
#   bench/run_dry_run_memory_bench.sh [scratch folder] [--rows N] [--keep-output FILE]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup dry_run_memory_bench dry-memory-bench "$@"
cmake --build "$build" -j2 --target kelvane >/dev/null
"$build/bench/dry_run_memory_bench" --dir "$work" --kelvane "$repo/$build/kelvane" "${bench_args[@]}"
