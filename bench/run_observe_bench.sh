#!/usr/bin/env bash
# --observe on a 1 GiB output with 100 000 observations against cat of the
# same files: time ratio (goal at most 1.5) and peak memory (goal under
# 64 MiB), pair by pair.
#   bench/run_observe_bench.sh [scratch folder] [SIZE_MIB] [OBSERVATIONS] [--pairs N]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup observe_bench observe-bench "$@"
cmake --build "$build" -j2 --target kelvane >/dev/null
"$build/bench/observe_bench" "$repo/$build/kelvane" "$work" "${bench_args[@]}"
