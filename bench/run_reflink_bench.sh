#!/usr/bin/env bash
# The run-folder and whole-run benchmarks on an XFS file system made with
# reflinks, where the backup and the run folders' copies can share blocks
# with what they copy instead of writing them again. Needs root (a loop
# device and a mount) and mkfs.xfs (Debian's xfsprogs); bench only, never CI.
# The file system is a 4 GiB sparse image in the scratch folder, mounted for
# the run and removed after it.
#   sudo bench/run_reflink_bench.sh [scratch folder]
# RUNS and PARALLEL_RUNS go to the run-folder bench (default 100 and 0).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
if [[ $(id -u) -ne 0 ]]; then
  echo "run_reflink_bench.sh: needs root, for a loop device and a mount" >&2
  exit 2
fi
if ! command -v mkfs.xfs > /dev/null; then
  echo "run_reflink_bench.sh: needs mkfs.xfs (apt-get install xfsprogs)" >&2
  exit 2
fi
scratch="$(mktemp -d "${1:-${TMPDIR:-/tmp}}/kelvane-reflink-XXXXXX")"
mount_point="$scratch/xfs"
cleanup() {
  mountpoint -q "$mount_point" && umount "$mount_point"
  rm -rf "$scratch"
}
trap cleanup EXIT
truncate -s 4G "$scratch/xfs.img"
mkfs.xfs -q -m reflink=1 "$scratch/xfs.img"
mkdir "$mount_point"
mount -o loop "$scratch/xfs.img" "$mount_point"
# One build for both benchmarks, as each script would make it.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-bench -j2 --target kelvane whole_run_bench > /dev/null
echo "on XFS with reflinks (a loop device):"
RUNS="${RUNS:-100}" PARALLEL_RUNS="${PARALLEL_RUNS:-0}" KELVANE="$repo/build-bench/kelvane" \
  bash bench/run_run_folder_bench.sh "$mount_point"
bash bench/run_whole_run_bench.sh "$mount_point" --big-file
