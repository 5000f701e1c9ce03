#!/usr/bin/env bash
# Installs the build under a DESTDIR and into other prefixes and checks the
# layout; leaves the DESTDIR one (prefix /usr) in place for the completion
# tests. Usage: install_test.sh BUILD_DIR DESTDIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
destdir=$2

rm -rf "$destdir"
DESTDIR=$destdir cmake --install "$build" --prefix /usr >/dev/null || fail "install failed"
check "files under DESTDIR with prefix /usr" "$(files_under "$destdir/usr")" "$installed_files"
check "nothing outside the prefix" "$(files_under "$destdir" | grep -v '^usr/')" ""
check "installed emoji runs" "$("$destdir/usr/bin/emoji" smile)" $'\xF0\x9F\x98\x84'
check "man page made by gzip -9n" "$(gzip_header "$destdir/usr/share/man/man1/emoji.1.gz")" \
    "$gzip_9n_header"

other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
for prefix in /usr/local /opt/emoji; do
    DESTDIR=$other cmake --install "$build" --prefix "$prefix" >/dev/null ||
        fail "install with --prefix $prefix failed"
    check "files under prefix $prefix" "$(files_under "$other$prefix")" \
        "$(installed_files_for "$prefix")"
done
# Stripped, as cpack installs for the packages, whatever compiler built it.
DESTDIR=$other/stripped cmake --install "$build" --prefix /usr --strip >/dev/null ||
    fail "install with --strip failed"
for program in emoji emojicat emojifind; do
    check "$program installed stripped" \
        "$(readelf -S "$other/stripped/usr/bin/$program" | grep -c -E '\.symtab|\.comment')" 0
done
check "stripped emoji runs" "$("$other/stripped/usr/bin/emoji" smile)" $'\xF0\x9F\x98\x84'
# A fresh home has no ~/.local yet: the install makes the whole path.
cmake --install "$build" --prefix "$other/home/.local" >/dev/null ||
    fail "install into a prefix that does not exist yet failed"
check "files under a new prefix" "$(files_under "$other/home/.local")" \
    "$(installed_files_for "$other/home/.local")"

finish
