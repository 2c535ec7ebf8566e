#!/usr/bin/env bash
# A dry run of 100 000 change rows kept in an .xlsx workbook against the same
# rows in a CSV file: time ratio (goal at most 3) and peak memory (goal under
# 200 MiB).
#   bench/run_spreadsheet_bench.sh [repeats]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target kelvane spreadsheet_bench >/dev/null
"$build/bench/spreadsheet_bench" "$build/kelvane" "${1:-5}"
