#!/bin/sh
# The 20 runs of plan.sqlite as a Slurm job array, one task per run, each
# task one-run.sh N. Submitted again, it redoes only what did not finish:
# a built folder answers "already done" and a model's output already there
# is kept. From this folder:
#   sqlite3 plan.sqlite < plan.sql; mkdir -p runs; sbatch slurm-array.sh
# try-slurm.sh runs it on this machine alone.
#SBATCH --job-name=kelvane-runs
#SBATCH --array=1-20
#SBATCH --ntasks=1
#SBATCH --output=runs/slurm-%A_%a.out
set -eu
exec ./one-run.sh "$SLURM_ARRAY_TASK_ID"
