#!/usr/bin/env bash
# Builds kelvane and runs it on a copy of examples/ in a scratch folder, then
# shows what changed in each parameter file against its ".bak" copy.
set -euo pipefail
repo="$(cd -P "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)" --target kelvane kelvane-window

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-demo.XXXXXX")"
cp -r "$repo/examples/." "$scratch/"
cd "$scratch"
echo "Running on a copy of examples/ in $scratch"
# With a display the window shows the run, a row every 300 ms, and stays
# open until it is closed; without one the same table runs on the command
# line and prints a line per file.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Close the window to see what changed."
  "$repo/build/kelvane" DB=demo.mdb CL=cdypflan T=300 GO
else
  "$repo/build/kelvane" DB=demo.mdb CL=cdypflan T=0 GO
fi

echo
echo "What changed (the .bak copy against the file):"
find . -name '*.bak' | sort | while read -r backup; do
  diff -u --strip-trailing-cr "$backup" "${backup%.bak}" || true
done
