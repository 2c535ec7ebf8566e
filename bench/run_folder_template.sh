# Sourced by the run folder benchmarks: the template they build from and
# the table of their runs, made in the current folder.
#   make_run_folder_template         ->  template/ (300 files, 100 MiB)
#   make_run_folder_table RUNS       ->  plan.sqlite (table plan, indexed on
#                                        run as the README tells users to)

# A model's parameters, inputs and libraries in folders of their own, and a
# few files at the top.
make_run_folder_template() {
  mkdir -p template/params template/input template/lib
  awk 'BEGIN { for (i = 1; i <= 14000; i++) printf "p%05d 1.25 2.5 3.75 %d\n", i, i }' > template/params/p01.par
  for n in $(seq -w 2 20); do cp template/params/p01.par "template/params/p$n.par"; done
  head -c $((350 * 1024)) /dev/urandom > template/input/d001.dat
  for n in $(seq -w 2 250); do cp template/input/d001.dat "template/input/d$n.dat"; done
  head -c $((300 * 1024)) /dev/urandom > template/lib/l01.so
  for n in $(seq -w 2 27); do cp template/lib/l01.so "template/lib/l$n.so"; done
  for name in model.cfg run.sh README; do echo "$name" > "template/$name"; done
}

# One table for every run: 5 rows in each of 3 parameter files per run.
make_run_folder_table() {
  local runs="$1"
  {
    echo "create table plan (fname text, line integer, item integer, cntnt text, run integer);"
    echo "begin;"
    for run in $(seq "$runs"); do
      for file in p01 p02 p03; do
        for line in 1 2 3 4 5; do
          echo "insert into plan values ('params/$file.par', $((line * 100 + run)), 4, '$run.$line', $run);"
        done
      done
    done
    echo "commit;"
    echo "create index plan_run on plan(run);"
  } | sqlite3 plan.sqlite
}
