#!/usr/bin/env bash
# Thousands of damaged and hostile manifests in a finished run folder, each
# met by kelvane --verify and by the resume of the run: crashes, hangs over
# 30 s, files changed, and the peak memory of one run.
#   bench/run_manifest_fuzz_bench.sh [cases] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target kelvane manifest_fuzz_bench >/dev/null
"$build/bench/manifest_fuzz_bench" "$build/kelvane" "${1:-3000}" "${2:-1}"
