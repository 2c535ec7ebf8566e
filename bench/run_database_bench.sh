#!/bin/sh
# Builds and runs the database benchmark on both Access test files.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target database_big_bench >/dev/null
for file in params.mdb params.accdb; do
  "$build/bench/database_big_bench" "$root/tests/data/$file" "${REPEATS:-11}"
done
