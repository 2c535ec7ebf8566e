#!/usr/bin/env bash
# Renders the hand-drawn icons/kelvane.svg into the PNG sizes that the hicolor
# icon theme and the window use. The PNGs are committed, so building needs no
# SVG renderer; run this again after changing the SVG.
set -euo pipefail
icons="$(cd "$(dirname "$0")/icons" && pwd)"
if ! command -v rsvg-convert >/dev/null; then
  echo "render-icons.sh: rsvg-convert is missing (Debian package librsvg2-bin)" >&2
  exit 1
fi
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$icons/kelvane-$size.png" "$icons/kelvane.svg"
done
