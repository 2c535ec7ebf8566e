#!/bin/sh
# The batch example's 20 runs through GNU parallel, four at a time, with the
# model of run 7 failing: the script fails, and submitted again as it is,
# every run answers "already done" and the model runs only in runs/7, so it
# has run once per folder; the folders then match the same runs made one by
# one. Submitted a third time (with --resume-failed), nothing runs or changes.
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
export KELVANE="$kelvane"

prepare_example
make_models_fail 7
if "$work/run-parallel.sh" > "$work/first.out" 2>&1; then
  cat "$work/first.out"
  fail "run-parallel.sh succeeded though the model of run 7 failed"
fi
[ "$(grep -c . "$work/runs/joblog.txt")" -eq 21 ] || fail "the job log does not list 20 jobs"
[ -d "$work/runs/7" ] && [ ! -e "$work/runs/7/result.txt" ] ||
  fail "runs/7 should be built, without the failed model's result"

make_models_fail
"$work/run-parallel.sh" > "$work/again.out" 2>&1 ||
  { cat "$work/again.out"; fail "run-parallel.sh failed when submitted again"; }
[ "$(grep -c 'already done' "$work/again.out")" -eq 20 ] ||
  { cat "$work/again.out"; fail "not every run said already done"; }
expect_model_runs 7
make_runs_one_by_one
check_runs

before=$(runs_sum)
"$work/run-parallel.sh" --resume-failed > "$work/third.out" 2>&1 ||
  { cat "$work/third.out"; fail "run-parallel.sh --resume-failed failed"; }
expect_model_runs 7
[ "$(runs_sum)" = "$before" ] || fail "a run folder changed when submitted a third time"
echo "20 runs through GNU parallel, submitted three times, ran the model once per folder and match the runs made one by one"
