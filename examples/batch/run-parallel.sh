#!/bin/sh
# The 20 runs of plan.sqlite through GNU parallel, four at a time: each builds
# its run folder runs/N from the template and runs the model there. Run again
# with --resume-failed added to redo only the runs that failed; a finished
# run folder answers "already done".
set -eu
cd "$(dirname "$0")"
[ -e plan.sqlite ] || sqlite3 plan.sqlite < plan.sql
mkdir -p runs
kelvane=${KELVANE:-kelvane}
parallel -j4 --joblog runs/joblog.txt \
  "$kelvane --no-window --run={} --from=template -C runs/{} DB=\$PWD/plan.sqlite CL=plan GO ! && cd runs/{} && ./model.sh" \
  ::: $(seq 1 20)
