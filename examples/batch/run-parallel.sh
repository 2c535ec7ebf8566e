#!/bin/sh
# The 20 runs of plan.sqlite through GNU parallel, four at a time, each job
# one-run.sh N. Run it again as it is after a failure or a stop: finished
# runs answer "already done" and their model does not run again. Further
# arguments go to parallel: --resume-failed runs only the jobs that the job
# log lists as failed.
# Usage: run-parallel.sh [parallel options]
set -eu
cd "$(dirname "$0")"
[ -e plan.sqlite ] || sqlite3 plan.sqlite < plan.sql
mkdir -p runs
parallel -j4 --joblog runs/joblog.txt "$@" ./one-run.sh ::: $(seq 1 20)
