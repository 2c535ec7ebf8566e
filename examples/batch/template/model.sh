#!/bin/sh
# A stand-in for a model: reads the parameter files of the folder it runs in
# and writes result.txt there, under a temporary name first so that
# result.txt exists only once it is whole (one-run.sh takes it as the sign
# that the model finished). The template's own files are only read.
set -eu
growth=$(awk 'NR == 3 { print $1 }' crop.par)
base=$(awk 'NR == 4 { print $2 }' crop.par)
water=$(awk 'NR == 4 { print $1 }' soil.par)
rain=$(awk 'NR > 1 { sum += $4 } END { print sum }' weather/*.dat)
awk -v g="$growth" -v b="$base" -v w="$water" -v r="$rain" \
  'BEGIN { printf "yield %.3f\n", g * (r + 10 * w) - b / 100 }' > result.txt.part
mv result.txt.part result.txt
