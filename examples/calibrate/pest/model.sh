#!/bin/sh
# PEST's model command (bucket.pst), run in this folder: the values PEST
# wrote to values.csv (from values.tpl) go into a fresh run folder built
# from the template, the model runs there, and Kelvane reads its daily
# flows into flows.csv, which flows.ins (written by Kelvane too) reads.
set -eu
kelvane=${KELVANE:-kelvane}
python=${PYTHON:-python3}
rm -rf run
"$kelvane" --no-window -q --from=../template -C run --values=values.csv DB=../plan.csv T=0 GO
(cd run && "$python" model.py)
"$kelvane" --no-window -q -C run DB=../../observations.csv --observe=../flows.csv GO
