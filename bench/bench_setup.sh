# Sourced by the bench/run_*.sh scripts: builds one benchmark target into
# build-bench/ and makes a scratch folder that goes when the script ends.
#   bench_setup TARGET NAME "$@"  ->  sets $build, $work and $bench_args
bench_setup() {
  local target="$1" name="$2"
  shift 2
  cd "$(dirname "${BASH_SOURCE[0]}")/.."
  repo="$(pwd)"
  local scratch="${TMPDIR:-/tmp}"
  if [[ $# -gt 0 && $1 != --* ]]; then
    scratch="$1"
    shift
  fi
  bench_args=("$@")
  build=build-bench
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j2 --target "$target" >/dev/null
  work="$(mktemp -d "$scratch/kelvane-$name-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
}
