#!/bin/sh
# DAKOTA's analysis driver (bucket.in): $1 the parameters file DAKOTA wrote,
# $2 the results file it reads back. The values go into a run folder built
# from the template, the model runs there, and Kelvane returns its daily
# flows in DAKOTA's form.
set -eu
kelvane=${KELVANE:-kelvane}
python=${PYTHON:-python3}
folder=run.${1##*.}
rm -rf "$folder"
"$kelvane" --no-window -q --from=../template -C "$folder" --values="$1" DB=../plan.csv T=0 GO
(cd "$folder" && "$python" model.py)
"$kelvane" --no-window -q -C "$folder" DB=../../observations.csv --observe="../$2" --observe-format=dakota GO
rm -rf "$folder"
