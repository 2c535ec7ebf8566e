#!/bin/sh
# The batch example's 20 runs through GNU parallel, four at a time, checked
# against the same runs made one by one; then submitted again, when every
# run answers "already done" and nothing changes.
# Usage: parallel_runs.sh KELVANE EXAMPLE_FOLDER
set -eu
kelvane=$1
example=$2
if ! command -v parallel >/dev/null 2>&1; then
  echo "SKIP: GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/engine_kit.sh"

prepare_example
KELVANE=$kelvane "$work/run-parallel.sh" > "$work/parallel.out" 2>&1 ||
  { cat "$work/parallel.out"; fail "run-parallel.sh failed"; }
[ "$(grep -c . "$work/runs/joblog.txt")" -eq 21 ] || fail "the job log does not list 20 jobs"
make_runs_one_by_one
check_runs

# Submitted again: every run folder is done, and stays as it is.
before=$(cd "$work/runs" && find . -path ./joblog.txt -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
KELVANE=$kelvane "$work/run-parallel.sh" > "$work/again.out" 2>&1 ||
  { cat "$work/again.out"; fail "run-parallel.sh failed when submitted again"; }
[ "$(grep -c 'already done' "$work/again.out")" -eq 20 ] ||
  { cat "$work/again.out"; fail "not every run said already done"; }
after=$(cd "$work/runs" && find . -path ./joblog.txt -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
[ "$before" = "$after" ] || fail "a run folder changed when submitted again"
echo "20 runs through GNU parallel match the runs made one by one"
