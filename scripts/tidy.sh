#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every project .cpp file listed
# in build/compile_commands.json, skipping what moc and rcc generate, in
# parallel; exits non-zero on any finding. Needs a configured and built build
# (scripts/test.sh makes one): moc's headers must exist for the window's files.
#
# A file that passed is remembered in a cache outside the clone, keyed by a
# hash of its preprocessed text, its compile flags, .clang-tidy and
# clang-tidy's version, so an unchanged file is not checked again on this
# machine, also from a fresh clone in another folder. Files with findings are
# never cached: their findings show on every run. Each file checked prints
# how many of all are done, so a first run over every file (many minutes)
# shows how far it is.
# Usage: tidy.sh [--no-cache] [FILE.cpp...]   (no file: every project file)
#   KELVANE_TIDY_CACHE  the cache folder
#                       (default ${XDG_CACHE_HOME:-$HOME/.cache}/kelvane-tidy)
#   KELVANE_TIDY_JOBS   parallel clang-tidy runs (default: nproc)
set -euo pipefail
use_cache=1
chosen=()
for argument in "$@"; do
  case "$argument" in
    --no-cache) use_cache=0 ;;
    -*) echo "usage: tidy.sh [--no-cache] [FILE.cpp...]" >&2; exit 2 ;;
    *) chosen+=("$(realpath -m "$argument")") ;;
  esac
done
cd "$(dirname "$0")/.."
root="$(pwd -P)"

database="$root/build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy.sh: build/compile_commands.json is missing: configure the build first" >&2
  exit 2
fi
for tool in clang-tidy jq sha256sum; do
  if ! command -v "$tool" >/dev/null; then
    echo "tidy.sh: $tool is missing: run scripts/install-deps.sh" >&2
    exit 2
  fi
done

cache="${KELVANE_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvane-tidy}"
mkdir -p "$cache"
# A verdict unused for a month belongs to sources long gone.
find "$cache" -type f -mtime +30 -delete 2>/dev/null || true

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvane-tidy.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# What every verdict depends on besides the file itself. The first line names
# the layout of the key, so that changing how it is made drops old verdicts.
{
  echo "kelvane-tidy key 1"
  clang-tidy --version
  cat .clang-tidy
} >"$work/common"

# The project's own folders, with their sub-folders (run/ by theme,
# */testing/); generated files live under build/ and never match.
pattern="^${root}/(editing|database|run|cli|front|files|shell|test_support|bench)/.+\\.cpp\$"
jq -r --arg pattern "$pattern" \
  '[.[] | select(.file | test($pattern))] | unique_by(.file) | .[] | .file' \
  "$database" >"$work/files"
if [ ${#chosen[@]} -gt 0 ]; then
  printf '%s\n' "${chosen[@]}" | grep -x -F -f - "$work/files" >"$work/chosen" || true
  mv "$work/chosen" "$work/files"
fi
if [ ! -s "$work/files" ]; then
  echo "tidy.sh: no project files in build/compile_commands.json" >&2
  exit 2
fi

# Counts one more file done and prints how far the run is, with what became
# of the file: "tidy.sh: 37 of 192 files done; run/report.cpp passed (14 s)".
# Files taken from the cache count silently, as they take no time.
progress() {
  local verdict="$1" file="$2" started="$3" finished
  finished="$(flock "$work/done" bash -c 'n=$(($(cat "$1") + 1)); echo "$n" >"$1"; echo "$n"' _ "$work/done")"
  [ "$verdict" = cached ] && return 0
  printf 'tidy.sh: %d of %d files done; %s %s (%d s)\n' \
    "$finished" "$total" "${file#"$root"/}" "$verdict" "$((SECONDS - started))"
}

# Checks one file: prints its findings and exits non-zero when it has any.
# Writes "cached", "passed" or "failed" to $work/verdicts/<n>.
tidy_one() {
  local number="$1" file="$2"
  local directory command key="" output status started=$SECONDS
  directory="$(jq -r --arg f "$file" 'first(.[] | select(.file == $f)) | .directory' "$database")"
  command="$(jq -r --arg f "$file" 'first(.[] | select(.file == $f)) | .command' "$database")"

  if [ "$use_cache" = 1 ]; then
    key="$(tidy_key "$directory" "$command" "$file" "$number")" || key=""
    if [ -n "$key" ] && [ -f "$cache/$key" ]; then
      touch "$cache/$key"
      cat "$cache/$key"
      echo cached >"$work/verdicts/$number"
      progress cached "$file" "$started"
      return 0
    fi
  fi

  status=0
  output="$(clang-tidy -p "$root/build" --quiet "$file" 2>&1)" || status=$?
  # clang-tidy counts the warnings of headers it hides; that line is noise.
  output="$(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' <<<"$output" || true)"
  [ -n "$output" ] && printf '%s\n' "$output"
  if [ "$status" -ne 0 ]; then
    echo failed >"$work/verdicts/$number"
    progress "has findings" "$file" "$started"
    return 1
  fi
  if [ "$use_cache" = 1 ] && [ -n "$key" ]; then
    printf '%s' "${output:+$output$'\n'}" >"$cache/$key.$$"
    mv -f "$cache/$key.$$" "$cache/$key"
  fi
  echo passed >"$work/verdicts/$number"
  progress passed "$file" "$started"
}

# The key of one file: its compile flags, its preprocessed text, and the
# text of the clone's own files in it with their comments (a NOLINT counts),
# with the clone's folder written as @ROOT@ so that every clone on the
# machine shares the verdicts. Fails (no key, so the file is checked) where
# the compiler cannot preprocess it.
tidy_key() {
  local directory="$1" command="$2" file="$3" number="$4"
  local -a words preprocess=()
  eval "words=($command)"
  local skip=0 word
  for word in "${words[@]}"; do
    if [ "$skip" = 1 ]; then skip=0; continue; fi
    case "$word" in
      -o|-MF|-MT|-MQ) skip=1 ;;
      -c|-MD|-MMD) ;;
      "$file") ;;
      *) preprocess+=("$word") ;;
    esac
  done
  local text="$work/preprocessed.$number" escaped
  (cd "$directory" && "${preprocess[@]}" -E "$file" -o "$text") || return 1
  escaped="$(printf '%s' "$root" | sed 's/[][\\.*^$|/]/\\&/g')"
  {
    cat "$work/common"
    printf '%s\n' "${preprocess[@]}"
    cat "$text"
    # -E drops comments, so the clone's own files, named in the line
    # markers, go in as they are.
    sed -n 's/^# [0-9][0-9]* "\([^"]*\)".*/\1/p' "$text" | sort -u |
      while IFS= read -r own; do
        case "$own" in
          "$root"/*) if [ -f "$own" ]; then printf '%s\n' "$own"; cat "$own"; fi ;;
        esac
      done
  } | sed "s/$escaped/@ROOT@/g" | sha256sum | cut -d' ' -f1
  rm -f "$text"
}

total="$(wc -l <"$work/files")"
echo 0 >"$work/done"
export -f tidy_one tidy_key progress
export root database cache work use_cache total
mkdir "$work/verdicts"
jobs="${KELVANE_TIDY_JOBS:-$(nproc)}"
echo "tidy.sh: $total files, $jobs at a time; a file that passed unchanged before is not checked again"
status=0
n=0
while IFS= read -r file; do
  n=$((n + 1))
  printf '%d\0%s\0' "$n" "$file"
done <"$work/files" |
  xargs -0 -n 2 -P "$jobs" bash -c 'set -o pipefail; tidy_one "$1" "$2"' _ || status=$?

count() { cat "$work"/verdicts/* 2>/dev/null | awk -v v="$1" '$0 == v { n++ } END { print n + 0 }'; }
cached="$(count cached)"
failed="$(count failed)"
echo "tidy.sh: $total files, $cached unchanged since they passed, $((total - cached)) checked, $failed with findings"
if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
  exit 1
fi
