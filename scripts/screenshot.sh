#!/usr/bin/env bash
# Starts the window under Xvfb on a copy of examples/, runs the example table
# and saves a screenshot outside the repository; prints the picture's path.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
for tool in xwd convert; do
  if ! command -v "$tool" >/dev/null || { [ "$tool" = convert ] && ! convert -version >/dev/null 2>&1; }; then
    apt-get install -y -qq --no-install-recommends x11-apps imagemagick >/dev/null
  fi
done
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)" --target kelvane >/dev/null

out_dir="${1:-$(mktemp -d "${TMPDIR:-/tmp}/kelvane-shot.XXXXXX")}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-shot-run.XXXXXX")"
cp -r "$repo/examples/." "$scratch/"
picture="$out_dir/kelvane-window.png"

xvfb-run -a -s "-screen 0 640x700x24" bash -c '
  cd "$1"
  QT_QPA_PLATFORM=xcb "$2" DB=demo.mdb CL=cdypflan T=0 GO &
  pid=$!
  sleep 3
  xwd -root -silent | convert xwd:- -crop 420x640+0+0 "$3"
  kill "$pid"
' _ "$scratch" "$repo/build/kelvane" "$picture"
echo "$picture"
