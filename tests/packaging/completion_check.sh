#!/usr/bin/env bash
# The installed bash completion, as bash runs it when TAB is pressed: commands, options,
# the values an option takes and file names. Prints what each case completed to; fails on a
# case that did not complete as expected.
# usage: completion_check.sh ROOT (the scratch root the package is unpacked in)
set -uo pipefail
root="$1"
export PATH="$root/usr/bin:$PATH"
source /usr/share/bash-completion/bash_completion || { echo "no bash-completion" >&2; exit 1; }
source "$root/usr/share/bash-completion/completions/velthorn-cli" || exit 1

failed=0
# completes FUNCTION "EXPECTED WORD..." WORD... : the last word is the one being completed.
completes() {
  local function="$1" expected="$2"
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  # The line as typed: no space around an equals sign that bash made a word of its own.
  COMP_LINE="$(printf ' %s' "$@" | sed 's/ = /=/g')"
  COMP_LINE="${COMP_LINE# }"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function"
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
  got="${got% }"
  if [ "$got" != "$expected" ]; then
    echo "completion check: '$*' completed to '$got', not '$expected'" >&2
    failed=1
  fi
}

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
touch "$folder/page.html" "$folder/cookies.txt"
completes _velthorn_cli "watch" velthorn-cli wa
completes _velthorn_cli "match" velthorn-cli help ma
completes _velthorn_cli "--timeout" velthorn-cli request --tim
completes _velthorn_cli "--password --password-file" velthorn-cli request --passw
completes _velthorn_cli "json table tsv" velthorn-cli watch --format ""
# bash splits --format=ts at the equals sign.
completes _velthorn_cli "tsv" velthorn-cli watch --format = ts
completes _velthorn_cli "$folder/page.html" velthorn-cli posts "$folder/pa"
completes _velthorn_cli "$folder/cookies.txt" velthorn-cli request --cookies-file "$folder/coo"
completes _velthorn_cli "" velthorn-cli request --timeout ""
completes _velthorn_cli "discourse discuz" velthorn-cli watch --layout dis
completes _velthorn_cli "auto" velthorn-cli posts --layout au
completes _velthorn_cli "$folder/page.html" velthorn-cli watch --layout "$folder/pa"
completes _velthorn_cli "add remove test" velthorn-cli threads ""
completes _velthorn "1 2" velthorn --button ""
completes _velthorn "--screenshot" velthorn --scr
exit "$failed"
