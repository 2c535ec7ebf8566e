# bash completion for kelvane: its options (the names come from
# `kelvane --help`, so they follow the program), the values some take, files
# and folders where a path goes, and after CL= the tables of the database
# named by DB= on the same line. Installed as
# share/bash-completion/completions/kelvane, where bash-completion loads it
# the first time kelvane is completed.

# Sets _kelvane_tail to what follows the last of the characters $2 in $1
# (all of $1 when none is there).
_kelvane_after_last() {
  local text=$1 i
  for ((i = ${#text} - 1; i >= 0; i--)); do
    if [[ $2 == *"${text:i:1}"* ]]; then
      _kelvane_tail=${text:i+1}
      return
    fi
  done
  _kelvane_tail=$text
}

# The program as typed on the line, where it can be run; else kelvane.
_kelvane_program() {
  local program=${COMP_WORDS[0]}
  [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
  if type -P -- "$program" >/dev/null 2>&1; then
    printf '%s\n' "$program"
  else
    printf '%s\n' kelvane
  fi
}

# Sets _kelvane_option_list to every option name --help lists (aliases
# included), cut after "=" where it takes a value; asks once per program and
# shell.
_kelvane_load_options() {
  local program=$1
  [[ ${_kelvane_options_of-} == "$program" ]] && return
  _kelvane_option_list=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help 2>/dev/null </dev/null | awk '
    /^Options/ { inside = 1; next }
    inside && /^$/ { exit }
    inside && /^  [^ ]/ {
      n = split(substr($0, 3), pieces, ", ")
      for (i = 1; i <= n; i++) {
        split(pieces[i], words, " ")
        if (i > 1 && words[1] !~ /^-/) break
        name = words[1]
        sub(/=.*/, "=", name)
        if (name != "database") print name
      }
    }')
  _kelvane_options_of=$program
}

# The tables of database $2, taken from folder $3 (-C), by program $1. A CSV
# file holds one, named after the file; for the others kelvane names them
# when no CL= is given. The run is a dry run, so it could change nothing even
# if it went ahead.
_kelvane_tables() {
  local program=$1 database=$2 folder=${3:-.} name
  case ${database,,} in
    *.csv | *.tsv)
      name=${database##*/}
      printf '%s\n' "${name%.*}"
      return
      ;;
  esac
  local message
  message=$(cd -- "$folder" 2>/dev/null &&
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" --no-window --dry-run DB="$database" GO \
      2>&1 >/dev/null </dev/null)
  # kelvane: no table given: name one with CL=; the tables of "x" are "a", "b"
  [[ $message == *'" are "'* ]] || return
  message=${message#*'" are "'}
  message=${message%\"*}
  while [[ $message == *'", "'* ]]; do
    printf '%s\n' "${message%%'", "'*}"
    message=${message#*'", "'}
  done
  printf '%s\n' "$message"
}

# A word of the line as the shell would pass it, for the simple cases:
# quotes and backslashes dropped, a leading ~/ made the home folder. Never
# evaluated: the line may hold anything.
_kelvane_unquote() {
  local text=$1
  text=${text//\'/}
  text=${text//\"/}
  text=${text//\\/}
  [[ $text == "~/"* ]] && text=$HOME/${text#"~/"}
  printf '%s' "$text"
}

# Sets _kelvane_database and _kelvane_folder to the values of DB= and -C on
# the line (the last of each, as kelvane takes them).
_kelvane_line_database() {
  local -a words
  read -r -a words <<<"$COMP_LINE"
  local i word
  _kelvane_database="" _kelvane_folder=.
  for ((i = 1; i < ${#words[@]}; i++)); do
    word=${words[i]}
    case $word in
      [dD][bB]=*) _kelvane_database=$(_kelvane_unquote "${word:3}") ;;
      -C | --directory) _kelvane_folder=$(_kelvane_unquote "${words[i + 1]-.}") ;;
      -C?*) _kelvane_folder=$(_kelvane_unquote "${word:2}") ;;
      --directory=*) _kelvane_folder=$(_kelvane_unquote "${word#*=}") ;;
    esac
  done
}

_kelvane() {
  local line=${COMP_LINE:0:COMP_POINT}
  # The whole word under the cursor ("CL=pl"), and the part readline
  # replaces (after the last character of COMP_WORDBREAKS: "pl").
  local _kelvane_tail
  _kelvane_after_last "$line" $' \t\n'
  local word=$_kelvane_tail
  _kelvane_after_last "$word" "$COMP_WORDBREAKS"
  local head=${word:0:${#word}-${#_kelvane_tail}}
  local previous=""
  ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
  local program
  program=$(_kelvane_program)
  COMPREPLY=()

  # A value as the next argument: -C DIR, --report FILE...
  if [[ $word != *=* ]]; then
    case $previous in
      -C | --directory | --from)
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -d -- "$word")
        return
        ;;
      --report | --capture | --manifest | --values | --observe | --observe-instructions)
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
        return
        ;;
      --backup) mapfile -t COMPREPLY < <(compgen -W 'first each' -- "$word"); return ;;
      --encoding) mapfile -t COMPREPLY < <(compgen -W 'utf-8 windows-1252' -- "$word"); return ;;
      --observe-format) mapfile -t COMPREPLY < <(compgen -W 'csv dakota' -- "$word"); return ;;
      --run | --value) return ;;
    esac
  fi

  local key=${word%%=*} value=${word#*=} candidate
  local -a whole=()
  if [[ $word == *=* ]]; then
    case ${key,,} in
      db | --report | --capture | --manifest | --values | --observe | --observe-instructions | --from | --directory)
        # readline takes the value as the word when "=" breaks words.
        if [[ $head == "$key=" ]]; then
          compopt -o filenames
          if [[ ${key,,} == --from || ${key,,} == --directory ]]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$value")
          else
            mapfile -t COMPREPLY < <(compgen -f -- "$value")
          fi
          return
        fi
        mapfile -t whole < <(compgen -f -- "$value")
        ;;
      --backup) whole=(first each) ;;
      --encoding) whole=(utf-8 windows-1252) ;;
      --observe-format) whole=(csv dakota) ;;
      cl)
        local _kelvane_database _kelvane_folder
        _kelvane_line_database
        [[ -n $_kelvane_database ]] || return
        mapfile -t whole < <(_kelvane_tables "$program" "$_kelvane_database" "$_kelvane_folder")
        ;;
      *) return ;;
    esac
    local -a names=()
    for candidate in "${whole[@]}"; do
      [[ ${candidate,,} == "${value,,}"* ]] || continue
      # A name with blanks goes in brackets.
      [[ ${key,,} == cl && $candidate == *[[:space:]]* ]] && candidate="[$candidate]"
      names+=("$key=$candidate")
    done
    for candidate in "${names[@]}"; do
      [[ $candidate == "$head"* ]] || continue
      candidate=${candidate:${#head}}
      COMPREPLY+=("$(printf '%q' "$candidate")")
    done
    return
  fi

  # An option, or the database named alone.
  _kelvane_load_options "$program"
  while IFS= read -r candidate; do
    [[ -n $candidate && ${candidate,,} == "${word,,}"* ]] && COMPREPLY+=("$candidate")
  done <<<"$_kelvane_option_list"
  if [[ $word != -* ]]; then
    compopt -o filenames
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$word")
  fi
  if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]]; then
    compopt -o nospace
  fi
}

complete -F _kelvane kelvane
