#!/usr/bin/env bash
# Every "$ emojifind ..." example of the man page writes the lines shown
# below it, in a clean environment. Usage: emojifind_man_examples_test.sh
# MAN_PAGE EMOJIFIND
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
emojifind=$2
require man
[[ -r /usr/share/unicode/cldr/common/annotations/de.xml ]] || missing "Debian's unicode-cldr-core"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

examples=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null | sed -n '/^EXAMPLES$/,/^[A-Z]/{/^[A-Z]/!p}' |
    sed 's/^ *//' | grep -v '^$')
count=0
command=""
shown=""
flush() {
    [[ -z $command ]] && return
    read -r -a args <<<"${command#\$ emojifind}"
    got=$(env -i "HOME=$home" "$emojifind" "${args[@]}" | sed 's/\t/ /g' | tr -s ' ')
    check "example: $command" "$got" "$(printf '%s' "$shown" | tr -s ' \t' '  ')"
    count=$((count + 1))
}
while IFS= read -r line; do
    if [[ $line == '$ emojifind'* ]]; then
        flush
        command=$line
        shown=""
    else
        shown+=${shown:+$'\n'}$line
    fi
done <<<"$examples"
flush
check "examples found" "$((count > 0))" 1
finish
