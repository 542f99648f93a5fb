# bash completion for bundlet
_bundlet() {
  local cur prev commands
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  # bash splits "--licence=FILE" at "=": complete FILE as after "--licence".
  if [ "$cur" = "=" ]; then
    cur=
  elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
  commands="pack list verify preview licence extract help"
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version -V" -- "$cur")
    return
  fi
  case ${COMP_WORDS[1]} in
    pack)
      case $prev in
        -o|--output|--description|--licence|--license|--copyright|--stub)
          mapfile -t COMPREPLY < <(compgen -f -- "$cur")
          return ;;
        --accept-word|--as|--publisher|--product)
          return ;;
      esac
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-o --output --description --licence --license
          --copyright --accept-word --publisher --product --stub --as --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi ;;
    extract)
      case $prev in
        -C|--directory|--target)
          mapfile -t COMPREPLY < <(compgen -d -- "$cur")
          return ;;
      esac
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-C --directory --target --accept-licence --accept-license
          --overwrite -q --quiet --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi ;;
    preview)
      [ "$prev" = --page ] && return
      if [ "$prev" = --html ]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
      fi
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--page --html --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi ;;
    list|verify|licence)
      local options="--help"
      [ "${COMP_WORDS[1]}" = list ] && options="--long --json --help"
      [ "${COMP_WORDS[1]}" = verify ] && options="--json --help"
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi ;;
    help)
      [ "$COMP_CWORD" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur") ;;
  esac
}
complete -o filenames -F _bundlet bundlet
