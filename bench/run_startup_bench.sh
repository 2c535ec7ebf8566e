#!/usr/bin/env bash
# Times the start of `kelvane --version` against a C++ hello world printing
# with iostream, in CPU time, pair by pair.
#   bench/run_startup_bench.sh [scratch folder] [--pairs N]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup startup_bench startup-bench "$@"
cmake --build "$build" -j2 --target kelvane hello_iostream >/dev/null
"$build/bench/startup_bench" "$build/kelvane" "$build/bench/hello_iostream" "${bench_args[@]}"
