#!/usr/bin/env bash
# Every command that `pendolia-cli --help` lists is in the manual page, and the bash completion
# offers every command (and the commands under it, such as `config show`) and every option of
# each, as `pendolia-cli COMMAND --help` lists them.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
cli="$PENDOLIA_CLI"
man_page="$PENDOLIA_BUILD/data/man/pendolia-cli.1.gz"
completion="$PENDOLIA_BUILD/data/completion/pendolia-cli"

# Commands: the lines "  name   description" of a help text (options start with "-", and a
# positional argument is followed by its type after one blank: "  folder TEXT").
commands_of() { "$cli" "$@" --help | sed -n 's/^  \([a-z][a-z0-9-]*\)\(  .*\)\?$/\1/p'; }
# Options: every --long and -s name at the start of a help line.
options_of() {
  "$cli" "$@" --help | grep -E '^ +-' | grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | tr -d ' ,' | sort -u
}

# What the completion offers after "pendolia-cli WORDS... CURRENT".
# shellcheck disable=SC1090
source "$completion"
complete_words() {
  COMP_WORDS=(pendolia-cli "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _pendolia_cli 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}"
}

page=$(gzip -dc "$man_page" | sed 's/\\-/-/g')
grep -q 'línea de órdenes' <<<"$page" || fail "the manual page lost its accents (help2man without a UTF-8 locale)"
top=$(commands_of)
[ -n "$top" ] || fail "no command found in pendolia-cli --help"
checked=0
for c in $top; do
  grep -qw -- "$c" <<<"$page" || fail "the manual page lacks the command $c"
  complete_words "" | grep -qx -- "$c" || fail "the completion does not offer the command $c"
  subs=$(commands_of "$c")
  paths=("$c")
  for s in $subs; do
    complete_words "$c" "" | grep -qx -- "$s" || fail "the completion does not offer $c $s"
    paths+=("$c $s")
  done
  for p in "${paths[@]}"; do
    read -r -a words <<<"$p"
    offered=$(complete_words "${words[@]}" "-")
    for o in $(options_of "${words[@]}"); do
      grep -qx -- "$o" <<<"$offered" || fail "the completion does not offer $o after '$p'"
      checked=$((checked + 1))
    done
  done
done
for o in $(options_of); do
  complete_words "-" | grep -qx -- "$o" || fail "the completion does not offer the global option $o"
done
[ "$failed" -eq 0 ] || exit 1
echo "manual page and completion hold every command; $checked command options offered"
