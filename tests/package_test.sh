#!/usr/bin/env bash
# Builds the .deb and the .tar.gz with CPack and checks what they hold.
# Usage: package_test.sh BUILD_DIR VERSION
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
version=$2
require cpack dpkg-deb tar

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null || fail "cpack -G DEB failed"
deb=$out/emoji_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb"
check ".deb files" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)" "$installed_files"
check ".deb package" "$(dpkg-deb -f "$deb" Package)" emoji
check ".deb version" "$(dpkg-deb -f "$deb" Version)" "$version"
check ".deb maintainer" "$(dpkg-deb -f "$deb" Maintainer)" "The emoji developers <emoji@localhost>"
check ".deb one-line description" "$(dpkg-deb -f "$deb" Description | sed -n 1p)" \
    "turn an emoji short code such as :smile: into the emoji"
check ".deb licence named" "$(dpkg-deb -f "$deb" Description | grep -c 'Licence: MIT')" 1

cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$out" >/dev/null || fail "cpack -G TGZ failed"
tgz=$out/emoji-$version-Linux.tar.gz
[[ -f $tgz ]] || fail "no $tgz"
check ".tar.gz files" "$(tar tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)" "$installed_files"

finish
