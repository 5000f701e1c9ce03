#!/usr/bin/env bash
# The installed files as the build leaves them: their modes, the static
# binary's linkage, and a man page directory chosen at configure time.
# Usage: installed_build_test.sh SOURCE_DIR DESTDIR LINKAGE, where DESTDIR
# holds an install with prefix /usr and LINKAGE is static or dynamic.
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

source_dir=$1
destdir=$2
linkage=$3
require cmake readelf
export LC_ALL=C

# Only the program is executable: a completion file or the man page with an
# execute bit is a packaging fault (and lintian says so).
modes_of() {
    (cd "$1" && find . -type f -printf '%m %P\n' | sort -k 2)
}
want_modes=$(while read -r file; do
    [[ $file == bin/* ]] && echo "755 $file" || echo "644 $file"
done <<<"$installed_files")
check "modes of the installed files" "$(modes_of "$destdir/usr")" "$want_modes"

# A static binary has no interpreter and no dynamic section: it starts
# without ld.so and needs no shared library.
program=$destdir/usr/bin/emoji
if [[ $linkage == static ]]; then
    headers=$(readelf -lW "$program" 2>&1) || fail "readelf -l $program: $headers"
    check "program headers INTERP and DYNAMIC" \
        "$(awk '$1 == "INTERP" || $1 == "DYNAMIC" {print $1}' <<<"$headers")" ""
    check "dynamic section" "$(readelf -d "$program" 2>&1 | grep -v "^$")" \
        "There is no dynamic section in this file."
else
    echo "dynamic by choice: linkage not checked"
fi

# CMAKE_INSTALL_MANDIR set at configure time moves the man page, and only it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work/build" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_MANDIR=custom/man \
    >"$work/log" 2>&1 && cmake --build "$work/build" -j >>"$work/log" 2>&1 ||
    fail "configure and build with CMAKE_INSTALL_MANDIR=custom/man failed: $(cat "$work/log")"
DESTDIR=$work/root cmake --install "$work/build" --prefix /usr >/dev/null || fail "install failed"
# That build is configured by default, which may differ from this one's.
inner_linkage=$(grep -qx 'EMOJI_FREESTANDING:BOOL=ON' "$work/build/CMakeCache.txt" && echo nolibc)
check "files with CMAKE_INSTALL_MANDIR=custom/man" "$(files_under "$work/root/usr")" \
    "$(installed_files_for /usr "${inner_linkage:-dynamic}" | sed 's|^share/man/|custom/man/|' | sort)"

finish
