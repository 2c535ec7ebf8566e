#!/usr/bin/env bash
# Times 100 run folders, each changing 3 files, built from a template of 300
# files and 100 MiB by `kelvane --run=N --from=template -C runs/N`, against a
# shell loop that does the same by hand (`cp -as` of the template and a real
# copy of the 3 files per folder); and the run folders' disk use against the
# size of the changed files. Then the same for 1 000 folders through GNU
# parallel -j2 on both sides, with the folders per second. Needs about
# 3 GiB free in the scratch folder. RUNS and PARALLEL_RUNS change the counts
# (PARALLEL_RUNS=0 leaves the second part out).
#   bench/run_run_folder_bench.sh [scratch folder]
# KELVANE=path/to/kelvane uses that executable instead of building one.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
source "$(dirname "$0")/run_folder_template.sh"
if [[ -n "${KELVANE:-}" ]]; then
  kelvane="$(realpath "$KELVANE")"
  cd "$(dirname "$0")/.."
  work="$(mktemp -d "${1:-${TMPDIR:-/tmp}}/kelvane-run-folder-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
else
  bench_setup kelvane run-folder "$@"
  kelvane="$(pwd)/$build/kelvane"
fi
cd "$work"
runs=${RUNS:-100}
parallel_runs=${PARALLEL_RUNS:-1000}

make_run_folder_template
files=$(find template -type f | wc -l)
template_bytes=$(du -s --apparent-size --block-size=1 template | cut -f1)
template_sum=$(find template -type f -print0 | sort -z | xargs -0 cat | sha256sum)

make_run_folder_table $((runs > parallel_runs ? runs : parallel_runs))

changed=("params/p01.par" "params/p02.par" "params/p03.par")
changed_bytes=0
for file in "${changed[@]}"; do changed_bytes=$((changed_bytes + $(stat -c %s "template/$file"))); done
changed_bytes=$((changed_bytes * runs))

sync
start=$(date +%s.%N)
mkdir runs
for run in $(seq $runs); do
  "$kelvane" --no-window --run="$run" --from=template -C "runs/$run" DB="$work/plan.sqlite" CL=plan T=0 GO '!' \
    > /dev/null 2> kelvane.err || { cat kelvane.err; exit 1; }
done
kelvane_seconds=$(awk "BEGIN { print $(date +%s.%N) - $start }")

sync
start=$(date +%s.%N)
mkdir hand
for run in $(seq $runs); do
  cp -as "$work/template" "hand/$run"
  for file in "${changed[@]}"; do
    rm "hand/$run/$file"
    cp -p "template/$file" "hand/$run/$file"
  done
done
hand_seconds=$(awk "BEGIN { print $(date +%s.%N) - $start }")

# Each run changed its files, and the template none.
grep -q "^p00101 1.25 2.5 1.1 " runs/1/params/p01.par
grep -q "^$(printf 'p%05d' $((300 + runs))) 1.25 2.5 $runs.3 " "runs/$runs/params/p03.par"
[[ "$(find template -type f -print0 | sort -z | xargs -0 cat | sha256sum)" == "$template_sum" ]]

runs_disk=$(du -s --block-size=1 runs | cut -f1)
hand_disk=$(du -s --block-size=1 hand | cut -f1)
printf 'template: %d files, %d MiB; %d runs, 3 files each (%d KiB changed per run)\n' \
  "$files" $((template_bytes / 1048576)) $runs $((changed_bytes / runs / 1024))
printf 'time: kelvane %.2f s, by hand %.2f s, ratio %.2f (target <= 1.2)\n' \
  "$kelvane_seconds" "$hand_seconds" "$(awk "BEGIN { print $kelvane_seconds / $hand_seconds }")"
printf 'disk: run folders %d MiB, changed files %d MiB, ratio %.3f (target <= 1.2); by hand %d MiB, ratio %.3f\n' \
  $((runs_disk / 1048576)) $((changed_bytes / 1048576)) "$(awk "BEGIN { print $runs_disk / $changed_bytes }")" \
  $((hand_disk / 1048576)) "$(awk "BEGIN { print $hand_disk / $changed_bytes }")"

(( parallel_runs > 0 )) || exit 0
# Many folders at once, as a batch engine starts them: GNU parallel -j2 on
# both sides, the by-hand side as one shell per folder.
export kelvane work
one_run() {
  "$kelvane" --no-window --run="$1" --from=template -C "prun/$1" DB="$work/plan.sqlite" CL=plan T=0 GO '!' \
    > /dev/null 2> "errors.$1" || { cat "errors.$1"; return 1; }
  rm "errors.$1"
}
one_by_hand() {
  cp -as "$work/template" "phand/$1"
  for file in params/p01.par params/p02.par params/p03.par; do
    rm "phand/$1/$file"
    cp -p "template/$file" "phand/$1/$file"
  done
}
export -f one_run one_by_hand
rm -rf runs hand
sync
mkdir prun
start=$(date +%s.%N)
seq "$parallel_runs" | parallel -j2 --halt now,fail=1 one_run
parallel_seconds=$(awk "BEGIN { print $(date +%s.%N) - $start }")
sync
mkdir phand
start=$(date +%s.%N)
seq "$parallel_runs" | parallel -j2 --halt now,fail=1 one_by_hand
parallel_hand_seconds=$(awk "BEGIN { print $(date +%s.%N) - $start }")
grep -q "^$(printf 'p%05d' $((300 + parallel_runs))) 1.25 2.5 $parallel_runs.3 " "prun/$parallel_runs/params/p03.par"
printf 'parallel -j2, %d folders: kelvane %.2f s (%.1f folders/s), by hand %.2f s (%.1f folders/s), ratio %.2f\n' \
  "$parallel_runs" "$parallel_seconds" "$(awk "BEGIN { print $parallel_runs / $parallel_seconds }")" \
  "$parallel_hand_seconds" "$(awk "BEGIN { print $parallel_runs / $parallel_hand_seconds }")" \
  "$(awk "BEGIN { print $parallel_seconds / $parallel_hand_seconds }")"
