#!/usr/bin/env bash
# Times one change row on a 100 MiB file of numeric lines against `cp` and
# `sed -i` on the same file, and measures the rewrite's peak memory on a
# 1 GiB file. Needs about 1.3 GiB free in the scratch folder.
#   bench/run_editing_bench.sh [scratch folder] [--size-mib N] [--memory-size-mib N] [--runs N]
#                              [--line-ends crlf|lf]
# --memory-size-mib 0 skips the memory measurement.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch="${TMPDIR:-/tmp}"
if [[ $# -gt 0 && $1 != --* ]]; then
  scratch="$1"
  shift
fi
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target editing_rewrite_bench >/dev/null
work="$(mktemp -d "$scratch/kelvane-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench/editing_rewrite_bench" --dir "$work" "$@"
