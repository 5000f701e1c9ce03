#!/usr/bin/env bash
# A man page lints clean, renders without warnings in a UTF-8 locale and in
# the POSIX one, has the sections it should and carries the project's
# version. Given its program, every option that the program's --help lists
# is described under OPTIONS.
# Usage: man_page_test.sh MAN_PAGE VERSION SECTIONS [PROGRAM], SECTIONS being
# the section names in order, each followed by a comma.
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
version=$2
sections=$3
program=${4:-}
require mandoc man

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

check "mandoc -T lint -W warning" "$(mandoc -T lint -W warning "$page" 2>&1)" ""
for locale in C C.UTF-8; do
    rendered=$(LC_ALL=$locale MANWIDTH=80 man -l --warnings "$page" 2>"$warnings")
    check "man -l warnings in $locale" "$(cat "$warnings")" ""
    check "sections in $locale" "$(grep -E '^[A-Z][A-Z ]+$' <<<"$rendered" | tr '\n' ',')" \
        "$sections"
done
if [[ -n $program ]]; then
    options=$(sed -n '/^OPTIONS$/,/^EXIT STATUS$/p' <<<"$rendered")
    for option in $("$program" --help | grep -oE '(^| )--?[a-z]+' | sort -u); do
        check "option $option described" "$(grep -cE "^ {7}$option\b|^ {7}-h, $option\b" <<<"$options")" 1
    done
fi
check "version" "$(sed -n 's/^\.TH [A-Z]* 1 [^ ]* "emoji \([^"]*\)".*/\1/p' "$page")" "$version"

finish
