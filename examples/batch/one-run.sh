#!/bin/sh
# One run of the plan, as every engine's job does it: builds the run folder
# runs/N from the template (a folder built before answers "already done"),
# then runs the model there unless the model's own output, result.txt, is
# there already. A job submitted again thus runs the model only where it has
# not finished, and at most once per folder. For a model of your own, test
# for the file it writes last.
# Usage: one-run.sh N   (from this folder; KELVANE names the program if it
# is not on the PATH)
set -eu
run=$1
${KELVANE:-kelvane} --no-window --run="$run" --from=template -C "runs/$run" \
  DB="$PWD/plan.sqlite" CL=plan GO !
cd "runs/$run"
[ -e result.txt ] || ./model.sh
