#!/usr/bin/env bash
# The man page lints clean, renders without warnings and carries the
# project's version. Usage: man_page_test.sh MAN_PAGE VERSION
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
version=$2
require mandoc man


check "mandoc -T lint -W warning" "$(mandoc -T lint -W warning "$page" 2>&1)" ""
rendered=$(MANWIDTH=80 man -l --warnings "$page" 2>"$page.warnings.$$")
check "man -l warnings" "$(cat "$page.warnings.$$")" ""
rm -f "$page.warnings.$$"
check "sections" "$(grep -E '^[A-Z][A-Z ]+$' <<<"$rendered" | tr '\n' ',')" \
    "NAME,SYNOPSIS,DESCRIPTION,OUTPUT,EXIT STATUS,EXAMPLES,SEE ALSO,"
check "version" "$(sed -n 's/^\.TH EMOJI 1 [^ ]* "emoji \([^"]*\)".*/\1/p' "$page")" "$version"

finish
