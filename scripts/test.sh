#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests, then the
# README's examples against the build, then clang-tidy over the sources.
# Usage: test.sh [--no-tidy] [--no-package | --package-only] [--long]
#   --no-tidy       leave clang-tidy out (CI always runs it)
#   --no-package    leave out the Debian package test (ctest label "package")
#   --package-only  build, then run only the Debian package test
#   --long          also run the tests labelled "long" (minutes each)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd -P)"

tidy=1 package=1 others=1 long=0
for argument in "$@"; do
  case "$argument" in
    --no-tidy) tidy=0 ;;
    --no-package) package=0 ;;
    --package-only) others=0 tidy=0 ;;
    --long) long=1 ;;
    *) sed -n '4,8s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
if [ "$package" = 0 ] && [ "$others" = 0 ]; then
  echo "test.sh: --no-package and --package-only leave nothing to run" >&2
  exit 2
fi

# Each step says how long it took, and the CPU time of what it ran: on a
# busy machine the first says where a slow CI run went, the second what the
# step costs.
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
# Sets cpu to the CPU seconds of the children so far. `times` runs in this
# shell, as a subshell would count only its own children.
read_cpu() {
  times >"$times_file"
  # The second line holds the children's user and system time: 1m2.345s 0m0.678s.
  cpu="$(awk -F'[ ms]+' 'NR == 2 { print $1 * 60 + $2 + $3 * 60 + $4 }' "$times_file")"
}
step_started=$SECONDS
read_cpu
step_cpu="$cpu"
step_done() {
  read_cpu
  printf 'test.sh: %s took %d s (%.0f s of CPU)\n' "$1" "$((SECONDS - step_started))" \
    "$(awk -v a="$cpu" -v b="$step_cpu" 'BEGIN { print a - b }')"
  step_started=$SECONDS
  step_cpu="$cpu"
}

bash scripts/install-deps.sh
step_done "installing packages"

echo "test.sh: building; the first build takes about 10 minutes on 2 cores, later ones only what changed"

# CI builds a fresh clone, often in a new folder: ccache keys on paths
# relative to the clone, and not on the build folder, so the compiled objects
# of an earlier clone serve this one (CMakeLists.txt uses ccache where it is
# installed). Debug info may then name the earlier clone's folder.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVANE_BUILD_TESTS=ON -DKELVANE_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)"
step_done "building"

export QT_QPA_PLATFORM=offscreen
labels=()
[ "$long" = 1 ] || labels+=(long)
[ "$package" = 1 ] || labels+=(package)
selection=()
if [ "$others" = 0 ]; then
  selection=(-L '^package$')
elif [ ${#labels[@]} -gt 0 ]; then
  selection=(-LE "^($(IFS='|'; echo "${labels[*]}"))\$")
fi
echo "test.sh: running the tests"
# Every test names its own limit (TIMEOUT); this one holds for any that
# forgets to, so that no test can keep the run waiting.
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300 "${selection[@]}"
step_done "running the tests"

if [ "$others" = 1 ]; then
  bash scripts/check-readme.sh build
  step_done "running the README's examples"
fi
if [ "$tidy" = 1 ]; then
  echo "test.sh: clang-tidy over every source file: about 15 minutes the first time on 2 cores, then only" \
    "the files changed since they passed (--no-tidy leaves it out)"
  bash scripts/tidy.sh
  step_done "clang-tidy"
fi
