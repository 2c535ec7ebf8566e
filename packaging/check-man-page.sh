#!/usr/bin/env bash
# Test: the man page and `kelvane --help` list the same options, its
# synopsis shows every option (one spelling of each), its examples hold a
# batch, and it carries the program's version and renders without groff
# warnings.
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

# Each option line of --help as its spellings, joined by blanks
# ("-n --dry-run", "-C --directory="): aliases are joined by ", ", and the
# description starts where a piece does not start with "-".
help_spellings() {
  local text
  text="$(env -u DISPLAY -u WAYLAND_DISPLAY "$kelvane" --help)"
  awk '/^Options/ { inside = 1; next }
       inside && /^$/ { exit }
       inside && /^  [^ ]/ {
         n = split(substr($0, 3), pieces, ", ")
         line = ""
         for (i = 1; i <= n; i++) {
           split(pieces[i], words, " ")
           if (i > 1 && words[1] !~ /^-/) break
           key = words[1]
           sub(/=.*/, "=", key)
           line = line (i > 1 ? " " : "") key
         }
         print line
       }' <<<"$text"
}

# The words of a section of the page's source, escapes and fonts dropped,
# split at blanks, brackets and bars, each cut after "=" as keys are.
section_words() {
  awk -v section="$1" '/^\.SH / { inside = ($2 == section); next }
       inside { sub(/^\.[A-Z]+ */, ""); print }' "$man_page" |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[&%c]//g' -e 's/"//g' |
    tr ' []|' '\n\n\n\n' | awk 'NF { key = $1; sub(/=.*/, "=", key); print key }' | sort -u
}

failed=0
synopsis="$(section_words SYNOPSIS)"
while read -r spellings; do
  found=0
  for key in $spellings; do
    grep -q -x -F -e "$key" <<<"$synopsis" && found=1
  done
  if [ "$found" = 0 ]; then
    echo "check-man-page: the SYNOPSIS of $man_page shows none of: $spellings" >&2
    failed=1
  fi
done < <(help_spellings)
examples="$(section_words EXAMPLES)"
for key in --run= --from= -C; do
  if ! grep -q -x -F -e "$key" <<<"$examples"; then
    echo "check-man-page: the EXAMPLES of $man_page show no batch (no $key)" >&2
    failed=1
  fi
done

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
