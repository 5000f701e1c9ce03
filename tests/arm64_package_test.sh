#!/usr/bin/env bash
# The arm64 .deb, cross-built on another architecture by tools/build_deb.sh
# -a arm64: for arm64, what it holds and depends on, no search path of the
# build machine's, lintian, and its three programs run under qemu-user with
# Debian's arm64 libraries, as on an arm64 machine. On arm64 itself the
# package test covers the native .deb.
# Usage: arm64_package_test.sh VERSION WORK_DIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

version=$1
work=$2
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $(dpkg --print-architecture 2>/dev/null) == arm64 ]]; then
    echo "skipped: on arm64 the package test builds the native .deb"
    exit 77
fi
require aarch64-linux-gnu-g++ qemu-aarch64 dpkg-deb dpkg-shlibdeps lintian readelf
# Debian's own arm64 C library, which the programs run with here.
[[ -e /lib/ld-linux-aarch64.so.1 ]] || missing "libc6:arm64 (tools/deps.sh arm64)"

rm -rf "$work"
"$root/tools/build_deb.sh" -a arm64 "$work/tree" >/dev/null 2>"$work.err" ||
    fail "tools/build_deb.sh -a arm64 failed: $(cat "$work.err")"
deb=$work/tree/emoji_${version}_arm64.deb
[[ -f $deb ]] || fail "no $deb"

check "architecture" "$(dpkg-deb -f "$deb" Architecture)" arm64
# emoji is made without a C library for AArch64 too.
check ".deb files" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)" \
    "$(installed_files_for /usr nolibc)"
# lintian reads a foreign binary's fortified calls less well than a native
# one's, and may note it: errors and warnings fail.
lintian_out=$(lintian --fail-on error,warning "$deb" 2>/dev/null)
check "lintian: no errors or warnings" "$? $lintian_out" "0 "

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
bin=$unpacked/usr/bin
for program in emoji emojicat emojifind; do
    check "$program for AArch64" "$(readelf -h "$bin/$program" | sed -n 's/^ *Machine: *//p')" AArch64
    check "$program without a search path" "$(readelf -d "$bin/$program" | grep -c -E 'RPATH|RUNPATH')" 0
done
check "emoji without a dynamic section" "$(readelf -d "$bin/emoji" | grep -v '^$')" \
    "There is no dynamic section in this file."
check ".deb depends on what it links, from dpkg-shlibdeps" "$(deb_depends "$deb")" \
    "$(linked_packages aarch64-linux-gnu "$bin/emojicat" "$bin/emojifind")"

# With -L /, qemu takes the arm64 loader and libraries that Debian's
# multiarch packages put where an arm64 system has them.
run() {
    LC_ALL=C.UTF-8 timeout 120 qemu-aarch64 -L / "$@"
}
check "emoji smile" "$(run "$bin/emoji" smile | od -An -tx1 | tr -d ' \n')" f09f98840a
check "emojicat both ways" \
    "$(printf ':test_tube: :label: \360\237\221\215\360\237\217\274 \342\204\242\n' | run "$bin/emojicat" |
        tee "$work/emoji.txt" | run "$bin/emojicat" -r)" \
    $':test_tube: :label: \360\237\221\215\360\237\217\274 \342\204\242'
check "emojicat's :label: in its fully-qualified form" "$(head -c 16 "$work/emoji.txt" | od -An -tx1 | tr -d ' \n')" \
    f09fa7aa20f09f8fb7efb88f20f09f91
check "emojifind happy" "$(run "$bin/emojifind" -n 1 happy | cut -f 2)" :grinning:
finish
