#!/usr/bin/env bash
# Times 20 000 computed rows (op mul) over 500 files against the same changes
# as literal texts, a whole run and a dry run each; goal 1.2. Needs about
# 20 MiB free in the scratch folder. --dry-run-only leaves the whole runs out:
# the plans alone show what working out the texts costs.
#   bench/run_computed_rows_bench.sh [scratch folder] [--dry-run-only]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup computed_rows_bench computed-bench "$@"
"$build/bench/computed_rows_bench" --dir "$work" "${bench_args[@]}"
