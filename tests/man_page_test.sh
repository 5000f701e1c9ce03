#!/usr/bin/env bash
# The man page lints clean, renders without warnings in a UTF-8 locale and
# in the POSIX one, and carries the project's version.
# Usage: man_page_test.sh MAN_PAGE VERSION
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
version=$2
require mandoc man

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

check "mandoc -T lint -W warning" "$(mandoc -T lint -W warning "$page" 2>&1)" ""
for locale in C C.UTF-8; do
    rendered=$(LC_ALL=$locale MANWIDTH=80 man -l --warnings "$page" 2>"$warnings")
    check "man -l warnings in $locale" "$(cat "$warnings")" ""
    check "sections in $locale" "$(grep -E '^[A-Z][A-Z ]+$' <<<"$rendered" | tr '\n' ',')" \
        "NAME,SYNOPSIS,DESCRIPTION,OUTPUT,EXIT STATUS,SHELL INTEGRATION,EXAMPLES,SEE ALSO,"
done
check "version" "$(sed -n 's/^\.TH EMOJI 1 [^ ]* "emoji \([^"]*\)".*/\1/p' "$page")" "$version"

finish
