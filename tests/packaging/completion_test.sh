#!/usr/bin/env bash
# The bash completions offer what each command accepts. A table of command
# lines (the word being completed last) and a word that must be offered.
#   completion_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
for f in "$source_dir"/completion/*; do source "$f"; done

failures=0
# complete_line EXPECTED WORD... : completes the last WORD as bash would.
expect() {
  local expected=$1; shift
  COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
  local function
  function=$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]:-}"
  local offered=" ${COMPREPLY[*]} "
  if [[ $offered != *" $expected "* ]]; then
    echo "FAIL: '$*' offers [${COMPREPLY[*]}], not $expected" >&2
    failures=$((failures + 1))
  fi
}

export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
mkdir -p "$XDG_CONFIG_HOME/defaults"
: >"$XDG_CONFIG_HOME/defaults/local.ravelnook.plist"

expect --background ravelnook-host --back
expect dark          ravelnook-host --items a --appearance d
expect --version     ravelnook-host --vers
expect write         ravelnook-defaults wr
expect local.ravelnook ravelnook-defaults read local.
expect -string-file  ravelnook-defaults write local.ravelnook ravelNookLinkToken -string-f
expect explain       ravelnook-menu ex
expect --domain      ravelnook-menu check --dom
expect --background  ravelnook-menu explain --back
expect publish       ravelnook pub
expect --watch       ravelnook publish --wa
[ "$failures" -eq 0 ] && echo "completions: ok"
exit "$failures"
