#!/bin/sh
# The calibration example as a user runs it, in a scratch copy: the
# optimiser recovers the known parameters to 1e-3 relative, each evaluation a
# run folder built by kelvane --from --value; then the 50-run Latin
# hypercube through GNU parallel, every folder holding its row's values and
# the model's output, and submitted again, every run "already done".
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
