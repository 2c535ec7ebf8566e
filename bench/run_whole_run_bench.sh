#!/usr/bin/env bash
# Times whole runs: 1 000 rows on a 50 MiB file against dd conv=fsync, the
# queries of a 200 000-row SQLite table without an index against one full
# read, and the dry run of `big` against reading its files once. Needs about
# 200 MiB free in the scratch folder.
#   bench/run_whole_run_bench.sh [scratch folder] [--big-file] [--queries] [--dry-run]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
scratch="${TMPDIR:-/tmp}"
if [[ $# -gt 0 && $1 != --* ]]; then
  scratch="$1"
  shift
fi
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target whole_run_bench >/dev/null
work="$(mktemp -d "$scratch/kelvane-run-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench/whole_run_bench" --dir "$work" --params "$repo/tests/data/params.mdb" "$@"
