#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the
# README's examples against the build, then clang-tidy over the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/check-readme.sh build
bash scripts/tidy.sh
