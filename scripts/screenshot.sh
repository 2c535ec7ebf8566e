#!/usr/bin/env bash
# Pictures of the window under Xvfb, each on its own copy of examples/: at
# start, in the middle of a run started on the command line, after a run of
# the example table, with the error box of a run that meets a missing file,
# and at twice the scale on a 1366x768 screen (the whole screen, to show that
# the window fits it). Saves them in the folder given (a new scratch
# folder by default) and prints their paths; with --readme it also refreshes
# docs/screenshot.png, the picture the README shows.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
readme=false
if [ "${1:-}" = --readme ]; then readme=true; shift; fi

bash "$repo/scripts/install-deps.sh"
# xwd grabs the screen, ImageMagick makes PNGs of it, xdotool waits for
# the window.
for tool in xwd convert xdotool; do
  if ! command -v "$tool" >/dev/null || { [ "$tool" = convert ] && ! convert -version >/dev/null 2>&1; }; then
    apt-get install -y -qq --no-install-recommends x11-apps imagemagick xdotool >/dev/null
  fi
done
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)" --target kelvane kelvane-window >/dev/null

out_dir="${1:-$(mktemp -d "${TMPDIR:-/tmp}/kelvane-shot.XXXXXX")}"
mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"

# One picture: $1 its name, then kelvane's arguments. The example files go
# in a fresh folder; a picture named *error* runs without soil.par, so the
# run fails and its error box is taken alone, trimmed of the empty screen.
# A picture named *scale2* is taken of a whole 1366x768 screen at twice the
# scale; one named *mid-run* a second after the window appears, while the
# run's pause keeps it going.
shoot() {
  local name="$1"
  shift
  local scratch crop="-crop 383x576+0+0" screen="640x700x24" scale=1 after=2
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-shot-run.XXXXXX")"
  cp -r "$repo/examples/." "$scratch/"
  case "$name" in
    *error*) rm "$scratch/soil.par"; crop="-trim" ;;
    *scale2*) crop="" screen="1366x768x24" scale=2 ;;
    *mid-run*) after=1 ;;
  esac
  xvfb-run -a -s "-screen 0 $screen" bash -c '
    set -euo pipefail
    cd "$1"; picture="$2"; crop="$3"; scale="$4"; after="$5"; shift 5
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$@" &
    pid=$!
    xdotool search --sync --name "elvane" >/dev/null
    sleep "$after"
    xwd -root -silent | convert xwd:- $crop +repage -colors 64 "PNG8:$picture"
    kill "$pid" 2>/dev/null || true
  ' _ "$scratch" "$out_dir/$name.png" "$crop" "$scale" "$after" "$repo/build/kelvane" "$@"
  rm -rf "$scratch"
  echo "$out_dir/$name.png"
}

shoot kelvane-start DB=demo.mdb CL=cdypflan
shoot kelvane-mid-run DB=demo.mdb CL=cdypflan T=400 GO !
shoot kelvane-after-run DB=demo.mdb CL=cdypflan T=0 GO
shoot kelvane-error DB=demo.mdb CL=cdypflan T=0 GO
shoot kelvane-scale2 DB=demo.mdb CL=cdypflan

if $readme; then
  mkdir -p "$repo/docs"
  cp "$out_dir/kelvane-after-run.png" "$repo/docs/screenshot.png"
  echo "$repo/docs/screenshot.png"
fi
