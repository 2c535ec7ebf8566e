#!/usr/bin/env bash
# Times one change row on a 100 MiB file of numeric lines against `cp` and
# `sed -i` on the same file, and measures the rewrite's peak memory on a
# 1 GiB file. Needs about 1.3 GiB free in the scratch folder.
#   bench/run_editing_bench.sh [scratch folder] [--size-mib N] [--memory-size-mib N] [--runs N]
#                              [--line-ends crlf|lf]
# --memory-size-mib 0 skips the memory measurement.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup editing_rewrite_bench bench "$@"
"$build/bench/editing_rewrite_bench" --dir "$work" "${bench_args[@]}"
