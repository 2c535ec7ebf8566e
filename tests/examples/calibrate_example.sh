#!/bin/sh
# The calibration example as a user runs it, in a scratch copy: the
# optimiser recovers the known parameters to 1e-3 relative, each evaluation a
# run folder built by kelvane --from --value; then the 50-run Latin
# hypercube through GNU parallel, every folder holding its row's values and
# the model's output, and submitted again, every run "already done". Before
# them, one evaluation as PEST and as DAKOTA run it: the model command and
# the analysis driver give back the observed flows for the known values, and
# the instruction file beside them is the one Kelvane writes.
# Usage: calibrate_example.sh KELVANE EXAMPLE_FOLDER
set -eu
kelvane=$1
example=$2
python=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import scipy.optimize, scipy.stats.qmc' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "SKIP: no python3 with SciPy (Debian package python3-scipy)"
  exit 77
fi
if ! command -v parallel >/dev/null 2>&1; then
  echo "SKIP: GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$example" "$work/calibrate"
cd "$work/calibrate"
export KELVANE="$kelvane" PYTHON="$python"

# PEST: values.csv as PEST fills values.tpl, then its model command.
sed -e 's/#smax *#/  1.200000E+02  /' -e 's/#kmul *#/  1.500000E+00  /' -e 's/#beta *#/  1.800000E+00  /' \
  -e 1d pest/values.tpl > pest/values.csv
(cd pest && sh model.sh)
values() { tr -d '\r' < "$1" | cut -d, -f1,2; }
[ "$(values pest/flows.csv)" = "$(values observed.csv)" ] ||
  { diff pest/flows.csv observed.csv; echo "FAIL: PEST's model command read other flows"; exit 1; }
"$kelvane" --no-window -q -C pest/run DB=../../observations.csv --observe=../again.csv \
  --observe-instructions=../again.ins GO
cmp pest/again.ins pest/flows.ins || { echo "FAIL: flows.ins is not what Kelvane writes"; exit 1; }

# DAKOTA: a parameters file as DAKOTA writes it (file_tag), then its driver.
cat > dakota/params.in.1 <<'PARAMS'
                                          3 variables
                      1.2000000000000000e+02 smax
                      1.5000000000000000e+00 kmul
                      1.8000000000000000e+00 beta
                                          1 functions
                                          1 ASV_1:least_sq_term_1
                                          3 derivative_variables
                                          1 DVV_1:smax
                                          2 DVV_2:kmul
                                          3 DVV_3:beta
                                          0 analysis_components
                                          1 eval_id
PARAMS
(cd dakota && sh driver.sh params.in.1 results.out.1)
[ "$(awk '{ print $2 "," $1 }' dakota/results.out.1)" = "$(values observed.csv | tail -n +2)" ] ||
  { cat dakota/results.out.1; echo "FAIL: DAKOTA's driver returned other flows"; exit 1; }
[ ! -e dakota/run.1 ] || { echo "FAIL: the driver left its run folder"; exit 1; }

"$python" calibrate.py fit
"$python" calibrate.py samples
./sample.sh > sample.out 2>&1 || { cat sample.out; echo "FAIL: sample.sh failed"; exit 1; }
"$python" calibrate.py check
./sample.sh > again.out 2>&1 || { cat again.out; echo "FAIL: sample.sh failed when run again"; exit 1; }
done=$(grep -c 'already done' again.out || true)
[ "$done" -eq 50 ] || { cat again.out; echo "FAIL: $done of 50 runs said already done"; exit 1; }
[ "$(cat template/bucket.par)" = "$(cat "$example/template/bucket.par")" ] ||
  { echo "FAIL: the template changed"; exit 1; }
echo "calibration and sampling example: ok"
