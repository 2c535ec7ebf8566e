#!/bin/sh
# The Latin hypercube of samples.csv (calibrate.py samples) through GNU
# parallel: one run folder lhs/N per row, built from the template with that
# row's values, and the model run there. A finished folder answers "already
# done", so the same command redoes only what failed.
set -eu
cd "$(dirname "$0")"
mkdir -p lhs
kelvane=${KELVANE:-kelvane}
python=${PYTHON:-python3}
runs=$(awk -F, 'NR > 1 { print $1 }' samples.csv)
parallel -j2 --joblog lhs/joblog.txt \
  "$kelvane --no-window --run={} --values=samples.csv --from=template -C lhs/{} DB=plan.csv T=0 GO ! && cd lhs/{} && $python model.py" \
  ::: $runs
