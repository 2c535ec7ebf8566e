#!/usr/bin/env bash
# Times whole runs: 1 000 rows on a 50 MiB file against dd conv=fsync, one
# row on each of 500 and 4 000 files in one folder against the same durable
# replaces made by hand, the
# queries of a 200 000-row SQLite table without an index against one full
# read, and the dry run of `big` against reading its inputs once (the table
# with the sqlite3 shell, the files with cat). Needs about
# 200 MiB free in the scratch folder.
#   bench/run_whole_run_bench.sh [scratch folder] [--big-file] [--many-files] [--queries] [--dry-run]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup whole_run_bench run-bench "$@"
cmake --build "$build" -j2 --target kelvane >/dev/null
# Absolute: the dry run is started from inside the scratch folder.
"$build/bench/whole_run_bench" --dir "$work" --kelvane "$repo/$build/kelvane" "${bench_args[@]}"
