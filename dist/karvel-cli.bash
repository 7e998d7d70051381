# bash completion for karvel-cli. It reads the program's own --help, so commands and
# options added later complete without a change here.

# Prints the entries of one section ("Subcommands" or "Options") of a help text on stdin.
_karvel_cli_section() {
  awk -v title="$1:" '
    $0 == title { on = 1; next }
    /^[^ ]/ { on = 0 }
    on && title == "Subcommands:" && /^  [^ -]/ { print $1 }
    on && title == "Options:" && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }'
}

# Prints the allowed values of option $1 ("--format TEXT:{dxt1,dxt5}") from a help text.
_karvel_cli_values() {
  awk -v opt="$1" '/^  -/ {
      n = split($1, names, ",")
      for (i = 1; i <= n; i++) if (names[i] == opt && match($0, /\{[^}]*\}/))
        print substr($0, RSTART + 1, RLENGTH - 2)
    }' | tr ',' ' '
}

_karvel_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local prog=${COMP_WORDS[0]/#\~/$HOME} help word i
  local path=()
  help=$("$prog" --help 2>/dev/null) || return 0
  # Walk into the subcommands typed so far.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if _karvel_cli_section Subcommands <<<"$help" | grep -qxF -- "$word"; then
      path+=("$word")
      help=$("$prog" "${path[@]}" --help 2>/dev/null) || return 0
    fi
  done
  local values
  values=$(_karvel_cli_values "$prev" <<<"$help")
  if [ -n "$values" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_karvel_cli_section Options <<<"$help")" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -W "$(_karvel_cli_section Subcommands <<<"$help")" -- "$cur")
    if [ ${#path[@]} -gt 0 ]; then
      # Databases, pictures and folders are files.
      compopt -o filenames 2>/dev/null
      mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$cur")
    fi
  fi
  return 0
}
complete -F _karvel_cli karvel-cli
