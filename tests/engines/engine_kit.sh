# Shared by the engine tests (sourced): a scratch copy of the batch example
# whose model counts its runs and can be told to fail, the same 20 runs made
# one by one, and the check of the engine's run folders against them.

# Copies examples/batch into $work and builds its table there.
# Needs: $example (the example's folder), $work (a new scratch folder).
prepare_example() {
  cp -R "$example/." "$work/"
  rm -rf "$work/runs" "$work/plan.sqlite"
  (cd "$work" && sqlite3 plan.sqlite < plan.sql)
  count_model_runs
  template_digest=$(template_sum)
}

# The template's model.sh becomes a wrapper that writes the folder it runs
# in to $work/model-runs, fails without output where that folder's name is in
# $work/failing-runs, and otherwise runs the example's model.
count_model_runs() {
  mv "$work/template/model.sh" "$work/model-real.sh"
  : > "$work/model-runs"
  : > "$work/failing-runs"
  cat > "$work/template/model.sh" <<WRAPPER
#!/bin/sh
set -eu
echo "\$PWD" >> "$work/model-runs"
if grep -q -x -F "\$(basename "\$PWD")" "$work/failing-runs"; then exit 1; fi
exec sh "$work/model-real.sh"
WRAPPER
  chmod +x "$work/template/model.sh"
}

# Sets the runs whose model fails (their numbers), or none.
make_models_fail() {
  printf '%s\n' "$@" > "$work/failing-runs"
}

# The model's runs in engine run folders so far: "count folder" lines.
model_runs() {
  grep "^$work/runs/" "$work/model-runs" | sed "s|^$work/||" | sort | uniq -c | awk '{ print $1, $2 }' | sort -t/ -k2n
}

# Fails unless the model ran twice in the folders named and once in every
# other of the 20: once per folder, plus the failed first try of those named.
expect_model_runs() {
  expected=$(for run in $(seq 1 20); do
    count=1
    for failed in "$@"; do [ "$failed" = "$run" ] && count=2; done
    echo "$count runs/$run"
  done)
  actual=$(model_runs)
  [ "$actual" = "$expected" ] || {
    printf 'model runs (count, folder):\n%s\n' "$actual" >&2
    fail "the model did not run once per run folder (besides a failed first try in: ${*:-none})"
  }
}

template_sum() {
  (cd "$work/template" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# The files of the engine's run folders, for telling whether a submission
# changed any.
runs_sum() {
  (cd "$work/runs" && find . -name 'joblog.txt' -prune -o -name '*.out' -prune -o -name '*.err' -prune \
    -o -type f -print0 | sort -z | xargs -0 sha256sum)
}

# The 20 runs one after the other, each as a single command, into $work/one.
make_runs_one_by_one() {
  mkdir -p "$work/one"
  for run in $(seq 1 20); do
    (cd "$work" && "$kelvane" --no-window --run="$run" --from=template -C "one/$run" \
      DB="$work/plan.sqlite" CL=plan GO ! 2>/dev/null && cd "one/$run" && ./model.sh) ||
      fail "run $run one by one failed"
  done
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Each engine run folder $work/runs/N holds what the run made one by one
# holds, its manifest verifies, and the template is as it was.
check_runs() {
  for run in $(seq 1 20); do
    folder="$work/runs/$run"
    [ -d "$folder" ] || fail "no run folder runs/$run"
    [ -f "$folder/kelvane-run.json" ] || fail "runs/$run has no kelvane-run.json"
    for file in crop.par soil.par result.txt; do
      cmp -s "$folder/$file" "$work/one/$run/$file" || fail "runs/$run/$file differs from the run made alone"
    done
    [ -L "$folder/weather" ] || [ -L "$folder/weather/2025.dat" ] ||
      fail "runs/$run/weather is a copy, not a link to the template"
    (cd "$folder" && "$kelvane" --verify 2>/dev/null) || fail "runs/$run does not verify"
  done
  [ "$(template_sum)" = "$template_digest" ] || fail "the template changed"
  grep -q '"run": "7"' "$work/runs/7/kelvane-run.json" || fail "runs/7's manifest names another run"
  ! grep -q '0\.55' "$work/runs/2/crop.par" || fail "runs/2 holds run 1's value"
}
