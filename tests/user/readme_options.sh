#!/usr/bin/env bash
# Test: the option table of README.md (the first table under "## Options")
# and `kelvane --help` list the same options, every alias included: -n as
# well as --dry-run, -C as well as --directory=.
# Usage: readme_options.sh KELVANE README
set -euo pipefail
kelvane="$1"
readme="$2"

# An option's key is its first word, cut after "=": "DB=path" and
# "DB=database" are both DB=, "-C DIR" is -C, "--backup=first" --backup=.
option_keys() { awk '{ key = $1; sub(/=.*/, "=", key); print key }' | sort -u; }

# --help lists options as lines indented by exactly two blanks between the
# "Options" heading and the next blank line; aliases are joined by ", "
# ("-n, --dry-run with GO: ..."), and the description starts where a piece
# does not start with "-". The text is read whole first: awk stops early, and
# a kelvane still writing would then die of SIGPIPE and, under pipefail, end
# the test.
help_keys() {
  local text
  text="$(env -u DISPLAY -u WAYLAND_DISPLAY "$kelvane" --help)"
  awk '/^Options/ { inside = 1; next }
       inside && /^$/ { exit }
       inside && /^  [^ ]/ {
         n = split(substr($0, 3), pieces, ", ")
         for (i = 1; i <= n; i++) {
           split(pieces[i], words, " ")
           if (i > 1 && words[1] !~ /^-/) break
           print words[1]
         }
       }' <<<"$text" | option_keys
}

# The README's table: every `code` in the first cell of each row under the
# "| option | effect |" header that follows "## Options".
readme_keys() {
  awk '/^## / { inside = ($0 == "## Options"); next }
       inside && /^\| option \| effect \|$/ { table = 1; next }
       table && !/^\|/ { exit }
       table && !/^\|---/ {
         split($0, cells, "|")
         cell = cells[2]
         while (match(cell, /`[^`]+`/)) {
           print substr(cell, RSTART + 1, RLENGTH - 2)
           cell = substr(cell, RSTART + RLENGTH)
         }
       }' "$readme" | option_keys
}

help="$(help_keys)"
documented="$(readme_keys)"
[ -n "$help" ] || { echo "readme_options: found no options in kelvane --help" >&2; exit 1; }
[ -n "$documented" ] || { echo "readme_options: found no option table under \"## Options\" in $readme" >&2; exit 1; }
failed=0
while read -r key; do
  if ! grep -q -x -F -e "$key" <<<"$documented"; then
    echo "readme_options: $key is in kelvane --help but not in the option table of $readme" >&2
    failed=1
  fi
done <<<"$help"
while read -r key; do
  if ! grep -q -x -F -e "$key" <<<"$help"; then
    echo "readme_options: $key is in the option table of $readme but not in kelvane --help" >&2
    failed=1
  fi
done <<<"$documented"
exit "$failed"
