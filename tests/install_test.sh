#!/usr/bin/env bash
# Installs the build under a DESTDIR and checks the layout; leaves it in
# place for the completion tests. Usage: install_test.sh BUILD_DIR DESTDIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
destdir=$2

rm -rf "$destdir"
DESTDIR=$destdir cmake --install "$build" --prefix /usr >/dev/null || fail "install failed"
check "files under DESTDIR with prefix /usr" "$(files_under "$destdir/usr")" "$installed_files"
check "nothing outside the prefix" "$(files_under "$destdir" | grep -v '^usr/')" ""
check "installed emoji runs" "$("$destdir/usr/bin/emoji" smile)" $'\U0001F604'

other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
cmake --install "$build" --prefix "$other/opt" >/dev/null || fail "install with --prefix failed"
check "files under another prefix" "$(files_under "$other/opt")" "$installed_files"

finish
