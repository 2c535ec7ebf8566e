#!/usr/bin/env bash
# Thousands of damaged and hostile spreadsheets (.xlsx, .ods, .xls), each run
# by kelvane without a window: crashes, hangs over 30 s, parameter files
# changed by failing runs, and the peak memory of one run.
#   bench/run_spreadsheet_fuzz_bench.sh [cases] [seed] [xls]
# With "xls", every case is a mutated .xls file (10 000 of them: "10000 1 xls").
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target kelvane spreadsheet_fuzz_bench >/dev/null
"$build/bench/spreadsheet_fuzz_bench" "$build/kelvane" "${1:-3000}" "${2:-1}" tests/data/sheets.xls ${3:-}
