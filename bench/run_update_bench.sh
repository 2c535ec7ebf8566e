#!/usr/bin/env bash
# The update run end to end: 2000 change rows over 100 files of 1 MiB with
# no pause, per row against copying one such file once (the floor); and the
# CPU the window uses while it paces rewrites with the default 50 ms pause.
#   bench/run_update_bench.sh [scratch folder]
set -euo pipefail
cd "$(dirname "$0")/.."
scratch="${1:-${TMPDIR:-/tmp}}"
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target kelvane >/dev/null
kelvane="$PWD/$build/kelvane"
work="$(mktemp -d "$scratch/kelvane-update-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

files=100 rows_per_file=20
python3 - "$files" "$rows_per_file" <<'PY'
import sqlite3, sys
files, rows_per_file = int(sys.argv[1]), int(sys.argv[2])
line = b"".join(b"%10.4f " % (i * 0.25) for i in range(8)) + b"\r\n"   # 90 bytes
body = line * (1024 * 1024 // len(line) + 1)
for f in range(files):
    with open(f"p{f:03d}.txt", "wb") as out:
        out.write(body[:1024 * 1024])
db = sqlite3.connect("changes.sqlite")
db.execute("create table changes (fname text, line integer, item integer, cntnt text)")
db.executemany("insert into changes values (?, ?, ?, ?)",
               [(f"p{f:03d}.txt", 1 + r * 500, 1 + r % 8, f"{r}.5")
                for f in range(files) for r in range(rows_per_file)])
db.commit()
PY

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }

# The floor: one copy of one file, averaged over as many copies as rows.
copy_total=$( { TIMEFORMAT=%R; time for f in p*.txt; do for r in $(seq "$rows_per_file"); do cp "$f" copy.tmp; done; done; } 2>&1 )
rows=$((files * rows_per_file))
run_total=$( { TIMEFORMAT=%R; time "$kelvane" --no-window DB=changes.sqlite CL=changes T=0 GO 2>/dev/null; } 2>&1 )
echo "rows: $rows over $files files of 1 MiB"
printf 'per row: kelvane %.3f ms, cp of one file %.3f ms, ratio %.2f (goal <= 3)\n' \
  "$(echo "$run_total * 1000 / $rows" | bc -l)" "$(echo "$copy_total * 1000 / $rows" | bc -l)" \
  "$(echo "$run_total / $copy_total" | bc -l)"

# CPU with the window and its 50 ms pacing timer (offscreen: no display needed).
cpu_rows=60
python3 - "$cpu_rows" <<'PY'
import sqlite3, sys
db = sqlite3.connect("pace.sqlite")
db.execute("create table changes (fname text, line integer, item integer, cntnt text)")
db.executemany("insert into changes values ('p000.txt', ?, 1, '7')", [(1 + r,) for r in range(int(sys.argv[1]))])
db.commit()
PY
paced_run() {
  { TIMEFORMAT='%R %U %S'; time DISPLAY=bench QT_QPA_PLATFORM=offscreen \
    "$kelvane" DB=pace.sqlite CL=changes "$@" GO ! >/dev/null 2>&1; } 2>&1
}
read -r wall0 user0 sys0 < <(paced_run T=0)
read -r wall user sys < <(paced_run)
printf 'paced run (%d rows on one 1 MiB file, default 50 ms): wall %.2f s, CPU %.1f%% of one core overall\n' \
  "$cpu_rows" "$wall" "$(echo "($user + $sys) * 100 / $wall" | bc -l)"
# What the pauses add, against the same run without them: the waits' own CPU.
printf 'CPU while pausing: %.1f%% of one core (goal <= 5%%)\n' \
  "$(echo "(($user + $sys) - ($user0 + $sys0)) * 100 / ($wall - $wall0)" | bc -l)"
