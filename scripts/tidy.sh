#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every project .cpp file listed
# in build/compile_commands.json, skipping what moc and rcc generate; exits
# non-zero on any finding. Needs a configured build (scripts/test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
if [ ! -f build/compile_commands.json ]; then
  echo "tidy.sh: build/compile_commands.json is missing: configure the build first" >&2
  exit 2
fi
# The file regex keeps the project's own folders; generated files live under
# build/ and never match.
exec run-clang-tidy -quiet -p build -j"$(nproc)" \
  "^${root}/(editing|database|run|cli|shell|test_support|bench)/[^/]+\.cpp$"
