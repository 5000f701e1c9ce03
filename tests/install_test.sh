#!/usr/bin/env bash
# Installs the build under a DESTDIR and checks the layout; leaves it in
# place for the completion tests. Usage: install_test.sh BUILD_DIR DESTDIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
destdir=$2
expected="usr/bin/emoji
usr/share/bash-completion/completions/emoji
usr/share/fish/vendor_completions.d/emoji.fish
usr/share/man/man1/emoji.1
usr/share/zsh/site-functions/_emoji"


rm -rf "$destdir"
DESTDIR=$destdir cmake --install "$build" --prefix /usr >/dev/null || fail "install failed"
check "files under DESTDIR with prefix /usr" "$(cd "$destdir" && find . -type f | sed 's|^\./||' | sort)" "$expected"
check "installed emoji runs" "$("$destdir/usr/bin/emoji" smile)" $'\U0001F604'

other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
cmake --install "$build" --prefix "$other/opt" >/dev/null || fail "install with --prefix failed"
check "files under another prefix" "$(cd "$other/opt" && find . -type f | sed 's|^\./||' | sort)" \
    "${expected//usr\//}"

finish
