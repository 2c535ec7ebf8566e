#!/bin/sh
# The batch example's 20 runs as a Slurm job array on the throwaway node of
# examples/batch/try-slurm.sh (munged, slurmctld and slurmd with their own
# configuration, socket and ports, ended by their pids), with the model of
# run 7 failing: the array fails, and submitted again it succeeds, every
# task answers "already done" and the model runs only in runs/7; the folders
# then match the same runs made one by one.
# Usage: slurm_runs.sh KELVANE EXAMPLE_FOLDER
set -eu
kelvane=$1
example=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: a Slurm node of its own needs root (slurmd runs jobs as their user)"
  exit 77
fi
for tool in munged slurmctld slurmd sbatch; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian packages slurm-wlm and munge)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/engine_kit.sh"
export KELVANE="$kelvane"

prepare_example
mkdir -p "$work/runs" "$work/first-array"
make_models_fail 7
# The two submissions run while the node is up; the first one's task
# outputs are set aside, so that runs/ holds the second's.
"$work/try-slurm.sh" sh -c '
  if sbatch --wait --quiet slurm-array.sh; then echo "the first array succeeded" >&2; exit 1; fi
  mv runs/slurm-*.out first-array/
  : > failing-runs
  sbatch --wait --quiet slurm-array.sh' > "$work/try-slurm.out" 2>&1 ||
  { cat "$work/try-slurm.out" "$work"/runs/slurm-*.out >&2 2>/dev/null; fail "the job arrays did not go as expected"; }
[ "$(ls "$work"/first-array/slurm-*.out | wc -l)" -eq 20 ] || fail "the first array did not run 20 tasks"
[ "$(ls "$work"/runs/slurm-*.out | wc -l)" -eq 20 ] || fail "the second array did not run 20 tasks"
[ "$(cat "$work"/runs/slurm-*.out | grep -c 'already done')" -eq 20 ] ||
  fail "not every task of the second array said already done"
expect_model_runs 7
make_runs_one_by_one
check_runs
echo "20 runs as a Slurm job array, submitted twice, ran the model once per folder and match the runs made one by one"
