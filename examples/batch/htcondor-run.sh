#!/bin/sh
# One run for HTCondor: its process number counts from 0, the plan's runs
# from 1.
set -eu
run=$(($1 + 1))
${KELVANE:-kelvane} --no-window --run="$run" --from=template -C "runs/$run" \
  DB="$PWD/plan.sqlite" CL=plan GO !
cd "runs/$run" && ./model.sh
