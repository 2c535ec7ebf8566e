#!/usr/bin/env bash
# Times one job of a batch, `kelvane --run=5000` of 10 rows over two small
# files, against a SQLite table of 100 000 rows (10 000 runs of 10 rows,
# indexed on run as the README tells users to) and against a table of that
# run's 10 rows alone, in pairs. RUNS and PAIRS change the
# counts; INDEX=no leaves the big table without its index.
#   bench/run_run_job_bench.sh [scratch folder]
# KELVANE=path/to/kelvane uses that executable instead of building one.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_setup run_job_bench run-job "$@"
cmake --build "$build" -j2 --target kelvane >/dev/null
bench="$(pwd)/$build/bench/run_job_bench"
kelvane="$(realpath "${KELVANE:-$build/kelvane}")"
cd "$work"
runs=${RUNS:-10000}
run=$(((runs + 1) / 2))

# The rows of runs FIRST to LAST: 5 lines of a.par and 5 of b.par each.
table_rows() {
  awk -v first="$1" -v last="$2" 'BEGIN {
    for (run = first; run <= last; run++)
      for (i = 0; i < 10; i++)
        printf "insert into plan values (%s, %d, 2, %s, %d);\n",
               i < 5 ? "'\''a.par'\''" : "'\''b.par'\''", i % 5 + 1, "'\''" run "." i "'\''", run
  }'
}

make_table() {
  local folder="$1" first="$2" last="$3"
  mkdir "$folder"
  {
    echo "create table plan (fname text, line integer, item integer, cntnt text, run integer);"
    echo "begin;"
    table_rows "$first" "$last"
    echo "commit;"
    [[ ${INDEX:-yes} == no ]] || echo "create index plan_run on plan(run);"
  } | sqlite3 "$folder/plan.sqlite"
}

make_table big 1 "$runs"
make_table small "$run" "$run"
"$bench" "$kelvane" "$work" "$run" "${PAIRS:-7}"
