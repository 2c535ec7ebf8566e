#!/usr/bin/env bash
# Builds 1 000 run folders as bench/run_run_folder_bench.sh does (each
# changing 3 files, from a template of 300 files and 100 MiB), then times
# `kelvane --verify -C runs/N` and the resume (the same build command again:
# "already done") of each against `sha256sum -c` of a list of the 3 files the
# build wrote there, in pairs. Needs about 1.5 GiB free in the scratch
# folder. FOLDERS and ROUNDS change the counts.
#   bench/run_folder_check_bench.sh [scratch folder]
# KELVANE=path/to/kelvane uses that executable instead of building one.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
source "$(dirname "$0")/run_folder_template.sh"
bench_setup run_folder_check_bench run-folder-check "$@"
cmake --build "$build" -j2 --target kelvane >/dev/null
bench="$(pwd)/$build/bench/run_folder_check_bench"
kelvane="$(realpath "${KELVANE:-$build/kelvane}")"
cd "$work"
folders=${FOLDERS:-1000}

make_run_folder_template
make_run_folder_table "$folders"
mkdir runs lists
for run in $(seq "$folders"); do
  "$kelvane" --no-window --run="$run" --from=template -C "runs/$run" DB="$work/plan.sqlite" CL=plan T=0 GO '!' \
    > /dev/null 2> kelvane.err || { cat kelvane.err; exit 1; }
  (cd "runs/$run" && sha256sum params/p01.par params/p02.par params/p03.par > "$work/lists/$run.sha256")
done
"$bench" "$kelvane" "$work" "$folders" "${ROUNDS:-5}"
