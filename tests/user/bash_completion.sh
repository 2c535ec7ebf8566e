#!/usr/bin/env bash
# Test: `cmake --install` puts the bash completion where bash-completion
# looks for it (share/bash-completion/completions/kelvane under the prefix),
# and there, in an interactive bash in a terminal, Tab completes options,
# option values, and after CL= the tables of the database that DB= names
# (SQLite, Access, CSV; with -C; in any case; a name with blanks).
# Usage: bash_completion.sh KELVANE BUILD_DIR
set -euo pipefail
kelvane="$1"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
data="$(cd "$here/../data" && pwd)"
fail() { echo "bash_completion: $*" >&2; exit 1; }
for tool in python3 sqlite3; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh"
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-completion.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
completion="$prefix/share/bash-completion/completions/kelvane"
[ -f "$completion" ] || fail "cmake --install put no $completion"

mkdir "$scratch/work" "$scratch/work/model"
cd "$scratch/work"
sqlite3 plan.sqlite "create table plan (fname, line, item, cntnt);
                     create table other (a); create table [my plan] (a);"
cp plan.sqlite model/inner.sqlite
printf 'fname,line,item,cntnt\n' >changes.csv

# bash-completion, where installed, finds the file on its own, as on a
# user's machine; else it is read directly.
loader=/usr/share/bash-completion/bash_completion
{
  echo "PS1='READY> '"
  echo "export PATH='$(dirname "$kelvane")':\"\$PATH\" XDG_DATA_DIRS='$prefix/share'"
  if [ -f "$loader" ]; then
    echo ". $loader"
  else
    echo "echo 'bash_completion: no bash-completion here; reading $completion directly'"
    echo ". '$completion'"
  fi
  echo "bind -x '\"\\C-t\": printf \"LINE<%s>\\n\" \"\$READLINE_LINE\"'"
} >"$scratch/rc"

# What is typed before Tab, and the line after it.
cases=(
  "kelvane --dry-r|kelvane --dry-run "
  "kelvane --in-data|kelvane --in-database-folder "
  "kelvane --rep|kelvane --report="
  "kelvane --backup=f|kelvane --backup=first "
  "kelvane --encoding=w|kelvane --encoding=windows-1252 "
  "kelvane DB=plan.s|kelvane DB=plan.sqlite "
  "kelvane DB=plan.sqlite CL=pl|kelvane DB=plan.sqlite CL=plan "
  "kelvane DB=plan.sqlite GO CL=ot|kelvane DB=plan.sqlite GO CL=other "
  "kelvane db=plan.sqlite cl=OT|kelvane db=plan.sqlite cl=other "
  "kelvane DB=plan.sqlite CL=my|kelvane DB=plan.sqlite CL=\\[my\\ plan\\] "
  "kelvane -C model DB=inner.sqlite CL=ot|kelvane -C model DB=inner.sqlite CL=other "
  "kelvane DB=$data/params.mdb CL=cdyp|kelvane DB=$data/params.mdb CL=cdypflan "
  "kelvane DB=changes.csv CL=|kelvane DB=changes.csv CL=changes "
  "kelvane CL=pl|kelvane CL=pl"
)
typed=()
for case in "${cases[@]}"; do typed+=("${case%%|*}"); done
mapfile -t got < <(env -u DISPLAY -u WAYLAND_DISPLAY python3 "$here/terminal_completion.py" "$scratch/rc" "${typed[@]}")
[ "${#got[@]}" -eq "${#cases[@]}" ] || fail "bash answered ${#got[@]} of ${#cases[@]} lines: ${got[*]}"
failed=0
for i in "${!cases[@]}"; do
  expected="${cases[i]#*|}"
  if [ "${got[i]}" != "$expected" ]; then
    echo "bash_completion: \"${typed[i]}\" + Tab gave \"${got[i]}\", not \"$expected\"" >&2
    failed=1
  fi
done
# Nothing ran for real: the tables are listed by a dry run.
[ ! -e model/.bak ] && [ -z "$(find . -name '*.bak')" ] || fail "completing left .bak files behind"
exit "$failed"
