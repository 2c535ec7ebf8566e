#!/bin/sh
# The batch example's HTCondor jobs, started as HTCondor would start them
# (htcondor-run.sh with the process numbers 0 to 19, from the submit folder;
# HTCondor itself is not in Debian), twice, with the model of run 3 failing
# the first time: the model runs once per folder, and the folders match the
# same runs made one by one.
# Usage: htcondor_runs.sh KELVANE EXAMPLE_FOLDER
set -eu
kelvane=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/engine_kit.sh"
export KELVANE="$kelvane"

# The queue's 20 jobs, four at a time; the number of jobs that failed.
submit() {
  mkdir -p "$work/runs"
  seq 0 19 | (cd "$work" && xargs -P 4 -I{} sh -c './htcondor-run.sh {} > runs/condor-{}.out 2>&1 || echo failed') |
    grep -c failed || true
}

prepare_example
grep -q '^queue 20$' "$work/htcondor.sub" || fail "htcondor.sub does not queue 20 jobs"
make_models_fail 3
[ "$(submit)" -eq 1 ] || fail "not exactly the job of run 3 failed on the first submission"
make_models_fail
[ "$(submit)" -eq 0 ] || fail "a job failed when submitted again"
[ "$(cat "$work"/runs/condor-*.out | grep -c 'already done')" -eq 20 ] || fail "not every job said already done"
expect_model_runs 3
make_runs_one_by_one
check_runs
echo "20 HTCondor jobs, submitted twice, ran the model once per folder and match the runs made one by one"
