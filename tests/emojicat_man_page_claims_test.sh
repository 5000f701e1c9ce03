#!/usr/bin/env bash
# What emojicat(1) says the program does, checked against the program: the
# exit statuses and their messages, the options that decide, the examples,
# the codes it knows, output as input arrives, SIGPIPE.
# Usage: emojicat_man_page_claims_test.sh MAN_PAGE EMOJICAT EMOJI
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$(realpath "$1")
emojicat=$(realpath "$2")
emoji=$(realpath "$3")
require man

# One paragraph per line, so that a sentence is never split.
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null)
[[ -n $rendered ]] || fail "man -l rendered nothing"
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "no work directory"
printf 'one :tada:\n' >a

section() {
    sed -n "/^$1\$/,/^[A-Z]/{/^[A-Z]/!p}" <<<"$rendered"
}

# has TEXT: whether the page says TEXT.
has() {
    grep -q -F -- "$1" <<<"$rendered" && echo yes || echo no
}

# status ARGS...: the exit status of emojicat with these arguments.
status() {
    "$emojicat" "$@" </dev/null >/dev/null 2>&1
    echo $?
}

# EXIT STATUS: the listed statuses, each the one of the case it describes.
exit_status=$(section 'EXIT STATUS')
entry_status() {
    grep -F -- "$1" <<<"$exit_status" | sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p'
}
check "EXIT STATUS: statuses listed" \
    "$(sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p' <<<"$exit_status" | tr '\n' ' ')" "0 1 2 "
check "EXIT STATUS: every file was read" "$(entry_status 'Every file was read')" "$(status a)"
check "EXIT STATUS: a file could not be opened" "$(entry_status 'could not be opened')" \
    "$(status a missing)"
check "EXIT STATUS: a write failed" "$(entry_status 'could not be opened')" \
    "$("$emojicat" a >/dev/full 2>/dev/null; echo $?)"
check "EXIT STATUS: an unknown option" "$(entry_status 'An unknown option')" "$(status -x a)"
check "the message of a file that cannot be read" \
    "$("$emojicat" a/x 2>&1 >/dev/null)" \
    "$(sed -n 's/.*a message "emojicat: file: reason".*/emojicat: a\/x: Not a directory/p' <<<"$exit_status")"
# Out of memory, where a limit on the address space lets the program start
# (a sanitizer's run-time does not).
message=$(sed -n 's/.*the message "\(emojicat: out of memory\)".*/\1/p' <<<"$exit_status")
check "EXIT STATUS: the page names the out-of-memory message" "$message" "emojicat: out of memory"
for kibibytes in 2000 2500 3000; do
    # (An emulator may die of the limit, which bash reports on its own standard error.)
    if { (ulimit -v "$kibibytes" && "$emojicat" --version) >/dev/null 2>&1; } 2>/dev/null; then
        got=$( (ulimit -v "$kibibytes" && "$emojicat" a) 2>&1; echo "status $?")
        [[ $got == *"status 0" ]] && continue
        check "out of memory under ulimit -v $kibibytes" "$got" \
            "$message"$'\n'"status $(entry_status 'not enough memory')"
        break
    fi
done

# The first of -h, --help and --version decides, whatever follows it.
check "the first of -h, --help, --version decides" \
    "$(has 'shows the usage or the version decides, whatever follows it')" yes
check "--help -x" "$("$emojicat" --help -x; echo "status $?")" "$("$emojicat" --help; echo "status 0")"
check "--version --help" "$("$emojicat" --version --help)" "$("$emojicat" --version)"

# SIGPIPE ends it, even ignored by the parent (bash cannot block it).
check "the page claims SIGPIPE, even ignored" "$(has 'even where its parent ignored or blocked')" yes
head -c 1000000 /dev/zero >big
check "SIGPIPE, ignored by the parent" \
    "$(bash -c 'trap "" PIPE; "$0" big 2>&1 | true; echo "${PIPESTATUS[0]}"' "$emojicat")" \
    "$((128 + 13))"

# Every code of emoji(1) gives the same emoji, written fully qualified, and
# the newer code it names is known too.
bare() { LC_ALL=C sed 's/\xEF\xB8\x8F//g'; }
codes=$("$emoji" | sed -n 's/^\(:[^ ]*:\) .*/\1/p')
check "codes listed by emoji" "$([[ $(wc -l <<<"$codes") -gt 1000 ]] && echo yes)" yes
check "every code of emoji(1): the same emoji, U+FE0F aside" \
    "$(while read -r code; do "$emoji" "$code" | tr -d '\n'; echo; done <<<"$codes" | bare)" \
    "$("$emojicat" <<<"$codes" | while read -r line; do
        [[ $line == :*: ]] && echo "" || echo "$line"
    done | bare)"
newer=$(sed -n 's/.* newer ones of gemoji 8.1.0, such as \(:[a-z_]*:\).*/\1/p' <<<"$rendered")
check "a newer code, $newer, is known" "$(echo "$newer" | "$emojicat")" $'\U0001F9EA'

# Output as input arrives: an emoji that ends in U+FE0F at the end of what a
# pipe brings comes out while the writer still waits. Had it waited, the
# joiner and the fire that follow would make it :heart_on_fire:.
check "the page says so" "$(has 'an emoji that ends in U+FE0F is complete at the end of')" yes
check "I ❤️ comes out while the writer waits" \
    "$({ printf 'I \u2764\uFE0F'; sleep 3; printf '\u200D\U0001F525'; } | "$emojicat" -r | head -c 9)" \
    "I :heart:"

# Every "$ ... | emojicat ..." example writes the line shown below it.
examples=$(section EXAMPLES | sed 's/^ *//')
count=0
while IFS= read -r line; do
    want=$(grep -A 1 -x -F -- "$line" <<<"$examples" | sed -n 2p)
    check "example: $line" "$(PATH=$(dirname "$emojicat"):$PATH bash -c "${line#\$ }")" "$want"
    count=$((count + 1))
done < <(grep '^\$ ' <<<"$examples")
check "examples found" "$((count >= 4))" 1

finish
