#!/bin/sh
# The 20 runs of plan.sqlite as a Slurm job array, one task per run:
#   sqlite3 plan.sqlite < plan.sql; mkdir -p runs; sbatch slurm-array.sh
# A resubmitted array skips the runs that are done ("already done").
#SBATCH --job-name=kelvane-runs
#SBATCH --array=1-20
#SBATCH --ntasks=1
#SBATCH --output=runs/slurm-%A_%a.out
set -eu
run=$SLURM_ARRAY_TASK_ID
${KELVANE:-kelvane} --no-window --run="$run" --from=template -C "runs/$run" \
  DB="$PWD/plan.sqlite" CL=plan GO !
cd "runs/$run" && ./model.sh
