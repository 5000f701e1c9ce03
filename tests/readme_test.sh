#!/usr/bin/env bash
# What README states about the install and the package, against the real
# thing: its list of installed files against an install into /usr/local,
# and its table of the .deb's relationships against the .deb's fields.
# Usage: readme_test.sh files README BUILD_DIR
#        readme_test.sh package README DEB_DIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

mode=$1
readme=$2

# The lines of the first fenced block after the line "This installs, under the prefix:".
readme_file_list() {
    awk '/^This installs, under the prefix:$/ { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$readme"
}

# The packages that README's table gives for FIELD, one per line. ICU's
# package is named by its major version, which differs between releases:
# README writes it libicuNN.
readme_relation() {
    awk -F '|' -v field="$1" '{ gsub(/^ +| +$/, "", $2) } $2 == field { print $3 }' "$readme" |
        tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sort
}

case $mode in
files)
    build=$3
    destdir=$(mktemp -d)
    trap 'rm -rf "$destdir"' EXIT
    DESTDIR=$destdir cmake --install "$build" --prefix /usr/local >/dev/null || fail "install failed"
    listed=$(readme_file_list)
    [[ -n $listed ]] || fail "README lists no installed files"
    check "README's installed files, against an install into /usr/local" "$listed" \
        "$(files_under "$destdir/usr/local")"
    ;;
package)
    require dpkg-deb
    deb=$(ls "$3"/emoji_*.deb 2>/dev/null | head -n 1)
    [[ -n $deb ]] || fail "no emoji_*.deb in $3"
    for field in Pre-Depends Depends Recommends Suggests Enhances Breaks Conflicts Replaces Provides; do
        check "README's $field, against the .deb's" "$(readme_relation "$field")" \
            "$(dpkg-deb -f "$deb" "$field" | tr ',' '\n' | sed 's/^ *//; s/ *(.*$//; s/^libicu[0-9]*$/libicuNN/' |
                grep -v '^$' | sort)"
    done
    ;;
*)
    fail "unknown mode '$mode'"
    ;;
esac

finish
