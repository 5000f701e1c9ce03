#!/usr/bin/env bash
# emojicat's man page lints clean, renders without warnings in a UTF-8
# locale and in the POSIX one, describes every option the command knows and
# carries the project's version.
# Usage: emojicat_man_page_test.sh MAN_PAGE VERSION EMOJICAT
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
version=$2
emojicat=$3
require mandoc man

check "mandoc -T lint -W warning" "$(mandoc -T lint -W warning "$page" 2>&1)" ""
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
for locale in C C.UTF-8; do
    rendered=$(LC_ALL=$locale MANWIDTH=80 man -l --warnings "$page" 2>"$warnings")
    check "man -l warnings in $locale" "$(cat "$warnings")" ""
done
options=$(sed -n '/^OPTIONS$/,/^EXIT STATUS$/p' <<<"$rendered")
for option in $("$emojicat" --help | grep -oE '(^| )--?[a-z]+' | sort -u); do
    check "option $option described" "$(grep -cE "^ {7}$option\b|^ {7}-h, $option\b" <<<"$options")" 1
done
check "version" "$(sed -n 's/^\.TH EMOJICAT 1 [^ ]* "emoji \([^"]*\)".*/\1/p' "$page")" "$version"
finish
