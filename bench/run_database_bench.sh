#!/usr/bin/env bash
# The update run's database work on `big` (20 000 rows, 500 files): connect,
# the name query and 500 change-row queries, against one full read of that
# table, on both Access test files.
#   bench/run_database_bench.sh [repeats]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target database_big_bench >/dev/null
for file in params.mdb params.accdb; do
  "$build/bench/database_big_bench" "tests/data/$file" "${1:-11}"
done
