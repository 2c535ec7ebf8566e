#!/usr/bin/env bash
# Test: the man page and `kelvane --help` list the same options, and the man
# page carries the program's version and renders without groff warnings.
# Usage: check-man-page.sh KELVANE_EXECUTABLE MAN_PAGE
set -euo pipefail
kelvane="$1"
man_page="$2"

# An option's key is its first word up to and including "=": "DB=path" and
# "DB=database" are both DB=, "-C DIR" is -C.
option_keys() { awk '{ key = $1; sub(/=.*/, "=", key); print key }' | sort -u; }

# --help lists options as lines indented by exactly two blanks between the
# "Options" heading and the next blank line.
# The text is read whole first: awk stops at the blank line, and a kelvane
# still writing would then die of SIGPIPE and, under pipefail, end the test.
help_keys() {
  local text
  text="$(env -u DISPLAY -u WAYLAND_DISPLAY "$kelvane" --help)"
  awk '/^Options/ { inside = 1; next } inside && /^$/ { exit } inside && /^  [^ ]/' <<<"$text" |
    option_keys
}

# The man page's OPTIONS section, read from its source: each entry is a .TP
# whose tag line starts with the option, as in ".BI DB= path".
man_keys() {
  awk '/^\.SH / { inside = ($2 == "OPTIONS"); next }
       inside && previous == ".TP" { sub(/^\.[A-Z]+ +/, ""); print }
       { previous = $0 }' "$man_page" |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[&%]//g' -e 's/"//g' |
    option_keys
}

failed=0
help="$(help_keys)"
man="$(man_keys)"
if [ -z "$help" ]; then
  echo "check-man-page: found no options in kelvane --help" >&2
  exit 1
fi
while read -r key; do
  if ! grep -q -x -F -e "$key" <<<"$man"; then
    echo "check-man-page: option $key is in kelvane --help but not under OPTIONS in $man_page" >&2
    failed=1
  fi
done <<<"$help"
while read -r key; do
  if ! grep -q -x -F -e "$key" <<<"$help"; then
    echo "check-man-page: option $key is under OPTIONS in $man_page but not in kelvane --help" >&2
    failed=1
  fi
done <<<"$man"

version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$kelvane" --version | awk '{ print $2 }')"
if ! grep -q -E "^\.TH KELVANE 1 [^ ]+ \"kelvane $version\"" "$man_page"; then
  echo "check-man-page: the .TH line of $man_page does not name version $version" >&2
  failed=1
fi

warnings="$(groff -man -Tascii -ww -z "$man_page" 2>&1)"
if [ -n "$warnings" ]; then
  echo "check-man-page: groff warns about $man_page:" >&2
  echo "$warnings" >&2
  failed=1
fi
exit "$failed"
