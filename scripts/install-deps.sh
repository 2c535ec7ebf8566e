#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging and
# screenshotting need, skipping the ones already there so repeated runs stay
# quick. With --run-only, just what building and running the program (and the
# README's examples) need, as scripts/demo.sh does.
# Usage: install-deps.sh [--run-only]
set -euo pipefail

build_and_run=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  mdbtools-dev libglib2.0-dev
  libsqlite3-dev sqlite3
  libcsv-dev
  libminizip-dev zlib1g-dev libexpat1-dev libzip-dev
  nlohmann-json3-dev nettle-dev
  libacl1-dev libattr1-dev
)
test_and_package=(
  ccache jq parallel slurm-wlm munge python3-scipy
  libgtest-dev acl
  clang-tidy
  xvfb xauth fonts-dejavu-core fonts-liberation2
  dpkg-dev file lintian desktop-file-utils appstream groff-base man-db librsvg2-bin
  bash-completion python3 iproute2
)

case "${1:-}" in
  --run-only) packages=("${build_and_run[@]}") ;;
  "") packages=("${build_and_run[@]}" "${test_and_package[@]}") ;;
  *) echo "usage: install-deps.sh [--run-only]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
