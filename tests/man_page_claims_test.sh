#!/usr/bin/env bash
# What the man page says the program does, checked against the program: the
# exit statuses, the quoted and the described output, the examples.
# Usage: man_page_claims_test.sh MAN_PAGE EMOJI
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
emoji=$2
require man

# One paragraph per line, so that a sentence is never split.
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null)
[[ -n $rendered ]] || fail "man -l rendered nothing"
export LC_ALL=C

# section NAME: the rendered lines of one section, without its heading.
section() {
    sed -n "/^$1\$/,/^[A-Z]/{/^[A-Z]/!p}" <<<"$rendered"
}

# sentence TEXT: the sentence of the page that contains TEXT (empty if none).
sentence() {
    sed 's/\.  /.\n/g' <<<"$rendered" | grep -F -- "$1" | head -n 1
}

# status ARGS...: the exit status of emoji with these arguments.
status() {
    "$emoji" "$@" >/dev/null 2>&1
    echo $?
}

# shows ARGS...: what emoji writes for these arguments, with a visible end.
shows() {
    "$emoji" "$@" 2>&1
    echo "<end>"
}

# EXIT STATUS: each listed status is the one the program ends with in the
# case that the entry describes, and no other status is listed.
exit_status=$(section 'EXIT STATUS')
entry_status() {
    grep -F -- "$1" <<<"$exit_status" | sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p'
}
check "EXIT STATUS: statuses listed" "$(sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p' <<<"$exit_status" | tr '\n' ' ')" "0 1 "
check "EXIT STATUS: a value was written" "$(entry_status 'A value was written')" "$(status smile)"
check "EXIT STATUS: the listing was shown" "$(entry_status 'the listing was shown')" "$(status)"
check "EXIT STATUS: nothing was found" "$(entry_status 'Nothing was found')" "$(status no_such_code)"
check "EXIT STATUS: nothing was found, with -a" "$(entry_status 'so did the search')" \
    "$(status -a no_such_code)"

# The listing's first line is the quoted text.
header=$(sentence 'The line "' | sed -n 's/.*The line "\([^"]*\)".*/\1/p')
check "listing's first line as quoted" "$("$emoji" | head -n 1)" "$header"

# The completion list: what separates the names, and no line feed.
list=$("$emoji" -completion-list; echo "<end>")
first_name=${list%%[^a-z0-9_+-]*}
separator=${list:${#first_name}:1}
case $separator in
    ' ') separator=space ;;
    $'\t') separator=tab ;;
    ,) separator=comma ;;
esac
check "the page says twice: each name followed by one $separator" \
    "$(grep -c -F -- "each followed by one $separator," <<<"$rendered")" 2
check "-completion-list: no line feed in the list" "$(grep -c . <<<"$list")" 1
check "-completion-list: the page says so" "$(grep -c -F 'with no line feed' <<<"$rendered")" 2

# -a :smi takes the first code in the listing that begins (or ends) with smi.
claim=$(sentence 'so -a ')
query=$(sed -n 's/.* so -a \([^ ]*\) takes the first code that .*/\1/p' <<<"$claim")
how=$(sed -n 's/.* takes the first code that \(begins\|ends\) with .*/\1/p' <<<"$claim")
text=$(sed -n 's/.* takes the first code that [a-z]* with \([^ .]*\).*$/\1/p' <<<"$claim")
case $how in
    begins) pattern="^:$text[^ ]*: " ;;
    ends) pattern="^:[^ ]*$text: " ;;
    *) pattern="no claim" ;;
esac
first=$("$emoji" | grep -m 1 -- "$pattern" | sed 's/^[^ ]* //')
check "-a $query: the first code that $how with $text" "$(shows -a "$query")" "$first"$'\n<end>'

# The first arguments that the page says show the listing, and those it says
# do not; -helpme begins with -help but does not end in it.
shows_listing() {
    [[ $(status "$1" nope) == 0 && $("$emoji" "$1" nope | head -n 1) == "$header" ]] && echo yes || echo no
}
claim=$(sentence 'When the first argument ends in -help (so also ')
read -r also not1 not2 < <(sed -n 's/.* (so also \([^ ,]*\), but not \([^ ]*\) or \([^ ,)]*\)).*/\1 \2 \3/p' <<<"$claim")
check "the page says: the first argument ends in -help (so also ..., but not ... or ...)" \
    "$([[ -n $claim && -n $also && -n $not1 && -n $not2 ]] && echo yes)" yes
for arg in -help --help "$also"; do
    check "$arg first shows the listing" "$(shows_listing "$arg")" yes
done
for arg in "$not1" "$not2" -helpme; do
    check "$arg first does not show the listing" "$(shows_listing "$arg")" no
done

# A code that stands for an image writes an empty line.
code=$(sentence 'stand for GitHub' | sed -n 's/.*such as \(:[^:]*:\),.*/\1/p')
check "$code writes an empty line" "$(shows "$code"; status "$code")" $'\n<end>\n0'

# Names with a colon at one end only find nothing; with both or none, the same.
check "smile and :smile: are the same code" "$(shows :smile:)" "$(shows smile)"
for name in $(sentence 'find nothing' | sed -n 's/.* so \([^ ]*\) and \([^ ]*\) find nothing.*/\1 \2/p'); do
    check "$name finds nothing" "$(shows "$name"; status "$name")" $'<end>\n1'
done

# Every "$ emoji ..." example writes the line shown below it.
examples=$(section EXAMPLES | sed 's/^ *//')
while IFS= read -r line; do
    read -r -a args <<<"${line#\$ emoji}"
    want=$(grep -A 1 -x -F -- "$line" <<<"$examples" | sed -n 2p)
    check "example: $line" "$("$emoji" "${args[@]}")" "$want"
done < <(grep '^\$ emoji' <<<"$examples")
check "examples found" "$(grep -q '^\$ emoji' <<<"$examples" && echo yes)" yes

finish
