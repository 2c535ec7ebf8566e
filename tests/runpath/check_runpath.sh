#!/bin/bash
# Fails when a program or library of the build tree has an empty or relative
# entry in its RUNPATH or RPATH (the dynamic linker reads an empty entry as
# the working folder), or when `kelvane`, started in a folder holding a
# decoy libmdb.so.3, loads it.
# Usage: check_runpath.sh BUILD_DIR KELVANE DECOY_LIBRARY
set -u
build=$1 kelvane=$2 decoy=$3
status=0

# A search path entry that is neither absolute nor relative to the binary.
bad_entries() {
  local list=$1 entry
  IFS=: read -r -a entries <<<"$list:"
  # A trailing ":" keeps a last empty entry in the array.
  for entry in "${entries[@]}"; do
    case $entry in
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      *) printf '%s\n' "${entry:-(empty)}" ;;
    esac
  done
}

checked=0
while IFS= read -r -d '' file; do
  head -c 4 "$file" 2>/dev/null | grep -q $'^\x7fELF' || continue
  checked=$((checked + 1))
  while IFS= read -r paths; do
    bad=$(bad_entries "$paths")
    if [ -n "$bad" ]; then
      echo "FAIL: $file searches [$paths] for libraries: entries $(echo $bad | tr " " "\n" | sort -u | tr "\n" " ")" >&2
      status=1
    fi
  done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done < <(find "$build" -path '*/CMakeFiles' -prune -o -type f \( -perm -u+x -o -name '*.so*' \) -print0)
if [ "$checked" -eq 0 ]; then
  echo "FAIL: no program found under $build" >&2
  exit 1
fi

folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cp "$decoy" "$folder/libmdb.so.3" || exit 1
(cd "$folder" && timeout 20 "$kelvane" --version >/dev/null 2>&1)
if [ -e "$folder/decoy-was-loaded" ]; then
  echo "FAIL: $kelvane loaded libmdb.so.3 from the folder it was started in" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "$checked programs and libraries search no working folder"
exit "$status"
