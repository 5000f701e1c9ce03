#!/usr/bin/env bash
# What README states about the install and the package, against the real
# thing: its list of installed files against an install into /usr/local,
# its table of the .deb's relationships against the .deb's fields, and its
# examples against the programs.
# Usage: readme_test.sh files README BUILD_DIR
#        readme_test.sh package README DEB_DIR
#        readme_test.sh examples README BUILD_DIR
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
examples)
    build=$(realpath "$3")
    export LC_ALL=C.UTF-8
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    # console [keys]: the lines of README's console blocks, those in which
    # keys are typed (<Tab>, <Alt-:>) or only the others.
    console() {
        awk -v keys="${1-}" '/^```console$/ { inside = 1; block = ""; typed = 0; next }
            inside && /^```/ { inside = 0; if (typed == (keys != "")) printf "%s", block; next }
            inside { block = block $0 "\n"; if (/^\$ .*</) typed = 1 }' "$readme"
    }
    # The completion menus shown for zsh ("NAME... -- EMOJI") and fish
    # ("NAME  (EMOJI)"): each name with the emoji that emoji writes for it,
    # as both completions show them.
    pairs=$(console keys | grep -A 3 -F '<Tab>' | grep -v -e '^\$ ' -e '^--$' |
        sed -E 's/^(.*) -- (.*)$/\1 (\2)/' |
        awk '{ n = 0; for (i = 1; i <= NF; i++)
                if ($i ~ /^\(.*\)$/) { for (j = 1; j <= n; j++) print names[j], substr($i, 2, length($i) - 2); n = 0 }
                else names[++n] = $i }')
    check "completion menus shown" "$(($(grep -c . <<<"$pairs") >= 10))" 1
    while read -r name shown; do
        check "the menus show $name with its emoji" "$shown" "$("$build/emoji" "$name")"
    done <<<"$pairs"
    # emojifind -l de and -l fr read CLDR.
    [[ -r /usr/share/unicode/cldr/common/annotations/de.xml ]] || missing "Debian's unicode-cldr-core"
    # Each "$ COMMAND" line where no key is typed, its comment left out and
    # the pager aside, writes the lines shown below it, in a clean
    # environment with the build's programs on PATH.
    commands=$(console)
    count=0
    while IFS= read -r line; do
        command=$(sed 's/^\$ //; s/  *# .*$//' <<<"$line")
        want=$(grep -A 10 -x -F -- "$line" <<<"$commands" | tail -n +2 | sed '/^\$ /,$d')
        check "example: $command" \
            "$(env -i "HOME=$home" "PATH=$build:/usr/bin:/bin" bash -c "$command" 2>&1)" "$want"
        count=$((count + 1))
    done < <(grep '^\$ ' <<<"$commands" | grep -v -e '| less')
    check "examples run" "$((count >= 8))" 1
    ;;
*)
    fail "unknown mode '$mode'"
    ;;
esac

finish
