#!/usr/bin/env bash
# Test: runs the README's example blocks (a ```sh fence right after a line
# `<!-- example -->`) in order, as one shell session in a scratch folder that
# holds the repository's scripts/ and examples/ and the build folder as
# build/, with HOME in the scratch folder so installs stay there. Any failing
# command fails the test.
# Usage: check-readme.sh [BUILD_DIR]
set -euo pipefail
repo="$(cd -P "$(dirname "$0")/.." && pwd)"
build="$(cd -P "${1:-$repo/build}" && pwd)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-readme.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home"
ln -s "$build" "$scratch/build"
ln -s "$repo/scripts" "$scratch/scripts"
cp -r "$repo/examples" "$scratch/examples"

# Each block is echoed before it runs, so a failure shows where it was.
awk '
  /^<!-- example -->$/ { marked = 1; next }
  marked && /^```sh$/ { inside = 1; marked = 0; count++
                        printf "echo \"--- README example %d\"\n", count; next }
  inside && /^```$/ { inside = 0; next }
  inside { print; next }
  { marked = 0 }
' "$repo/README.md" >"$scratch/examples.sh"
if ! grep -q "README example" "$scratch/examples.sh"; then
  echo "check-readme: no example blocks found in README.md" >&2
  exit 1
fi

cd "$scratch"
if ! env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" \
     bash -euo pipefail "$scratch/examples.sh"; then
  echo "check-readme: a README example failed (see above)" >&2
  exit 1
fi
echo "check-readme: every README example ran"
