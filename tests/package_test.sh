#!/usr/bin/env bash
# The tarball from the build tree, and the .deb from tools/build_deb.sh: what
# they hold, lintian, and the same bytes from two clean builds. Leaves the
# .deb in DEB_DIR/a for the fresh-root test.
# Usage: package_test.sh BUILD_DIR VERSION DEB_DIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
version=$2
deb_dir=$3
root=$(cd "$(dirname "$0")/.." && pwd)
require cpack tar dpkg-deb dpkg-buildflags dpkg-shlibdeps dpkg-architecture dpkg-parsechangelog file lintian readelf

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$out" >/dev/null || fail "cpack -G TGZ failed"
tgz=$out/emoji-$version-Linux.tar.gz
[[ -f $tgz ]] || fail "no $tgz"
check ".tar.gz files" "$(tar tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)" "$(installed_files_for /)"

# A .deb never carries a program linked statically with glibc (Debian Policy
# 10.1): cpack refuses one from a build tree that installs such a program,
# as this one does where the hosted programs link glibc statically, and
# makes one from any other tree. The tarball holds the programs as
# installed: glibc's start-up files give a program its ABI note, which a
# program without a C library lacks.
mkdir "$out/tgz" && tar xzf "$tgz" -C "$out/tgz"
glibc_static=()
for binary in "$out"/tgz/*/bin/*; do
    # grep -c reads to the end: with pipefail, grep -q could fail the pipe.
    if (($(readelf -lW "$binary" | grep -c 'Requesting program interpreter') == 0 &&
        $(readelf -SW "$binary" | grep -c '\.note\.ABI-tag') == 1)); then
        glibc_static+=("${binary##*/}")
    fi
done
deb_from_build=$(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out/deb" 2>&1)
made=$?
made+=" $(find "$out/deb" -maxdepth 1 -name '*.deb' -printf '%f ' 2>/dev/null)"
if ((${#glibc_static[@]} > 0)); then
    check "a .deb from a tree with ${glibc_static[*]} linked statically with glibc" "$made" "1 "
    check "the refusal says why" "$(grep -c 'links emoji statically with glibc' <<<"$deb_from_build")" 1
else
    check "a .deb from a tree with nothing linked statically with glibc" "$made" \
        "0 emoji_${version}_$(dpkg --print-architecture).deb "
fi

rm -rf "$deb_dir"
# The second as a user whose umask lets the group write, as many have:
# the package's directories must not come out group-writable; and in a
# tree whose path has a space in it, which the compiler's flags name.
second=$deb_dir/b\ c
for tree in "$deb_dir/a" "$second"; do
    (if [[ $tree == "$second" ]]; then umask 002; fi
        "$root/tools/build_deb.sh" "$tree" >/dev/null 2>"$out/build_deb.err") ||
        fail "tools/build_deb.sh failed: $(cat "$out/build_deb.err")"
done
deb=$deb_dir/a/emoji_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"
# tools/build_deb.sh makes the libc-free emoji where the build can, else
# the hosted one linked dynamically.
linkage=$(tree_linkage "$deb_dir/a")
echo "the .deb carries the $linkage build"
check ".deb the same from two clean builds" "$(cmp "$deb" "$second/${deb##*/}" 2>&1)" ""
# README installs what tools/build_deb.sh prints, run by a relative path:
# one path, also where a package of another version is left in the tree,
# and where CDPATH is exported, with which cd may print a directory.
touch "$deb_dir/a/emoji_0.1_$(dpkg --print-architecture).deb"
check "tools/build_deb.sh prints the one package it made" \
    "$(cd "$root" && CDPATH=. tools/build_deb.sh "$deb_dir/a" 2>"$out/build_deb.err")" "$(realpath "$deb")"
# Informational tags too (--display-info): an override that no longer
# matches shows as one. hardening-no-fortify-functions is lintian's guess,
# made also where every fortifiable call is checked at compile time or has
# no size to check; emojicat's __memcpy_chk shows that Debian's flags are in.
check "lintian --display-info" \
    "$(lintian --display-info --suppress-tags hardening-no-fortify-functions "$deb" 2>/dev/null)" ""

check ".deb files" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)" \
    "$(installed_files_for /usr "$linkage")"
check ".deb package and version" "$(dpkg-deb -f "$deb" Package Version)" \
    "Package: emoji"$'\n'"Version: $version"
# The shell helpers' picker runs fzf(1), as emoji(1) says: the .deb suggests it.
check ".deb suggests fzf" "$(dpkg-deb -f "$deb" Suggests)" fzf
check ".deb one-line description" "$(dpkg-deb -f "$deb" Description | head -n 1)" \
    "turn an emoji short code such as :smile: into the emoji"
check ".deb description lines fit 80 columns" "$(dpkg-deb -f "$deb" Description | awk 'length > 80')" ""
check ".deb description keeps its paragraphs" "$(dpkg-deb -f "$deb" Description | grep -c '^ \.$')" \
    "$(grep -c '^$' "$root/packaging/description")"
check ".deb description keeps its quotation marks" \
    "$(dpkg-deb -f "$deb" Description | grep -c '"emoji smile"')" 1

unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
doc=$unpacked/usr/share/doc/emoji
check "copyright in DEP-5 form" "$(head -n 1 "$doc/copyright")" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
check "copyright's MIT text is LICENSE's" \
    "$(awk '/^License: MIT$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
        "$doc/copyright" | sed 's/^ //; s/^\.$//')" \
    "$(tail -n +5 "$root/LICENSE")"
check "copyright covers the table's data" \
    "$(grep -A2 '^Files: codemap/emoji_rows.hpp$' "$doc/copyright" | grep -c '^License: MIT$')" 1
# What the programs are made of and was not written here: each generated
# table, and utf8proc where emojicat links it statically.
generated=$(cd "$root" && grep -rl --include='*.[ch]pp' '^// Code generated by' codemap emoji emojicat \
    emojifind cli | sort)
check "copyright covers every generated table" \
    "$(sed -n 's/^Files: //p' "$doc/copyright" | tr ' ' '\n' | grep -Fx -f <(echo "$generated") | sort)" \
    "$generated"
if (($(readelf -d "$unpacked/usr/bin/emojicat" | grep -c 'NEEDED.*libutf8proc') == 0)); then
    check "copyright covers utf8proc, linked statically into emojicat" \
        "$(grep -c 'usr/bin/emojicat is linked statically with utf8proc' "$doc/copyright")" 1
fi
check "changelog's version" "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" "$version"
for gz in "$doc/changelog.gz" "$unpacked/usr/share/man/man1/emoji.1.gz"; do
    check "${gz#"$unpacked"/} made by gzip -9n" "$(gzip_header "$gz")" "$gzip_9n_header"
done
# emojicat is always the hosted program, linked dynamically in the .deb;
# emojifind is linked dynamically in every build.
programs=("$unpacked/usr/bin/emojicat" "$unpacked/usr/bin/emojifind")
if [[ $linkage == nolibc ]]; then
    check "emoji without a dynamic section" "$(readelf -d "$unpacked/usr/bin/emoji" | grep -v '^$')" \
        "There is no dynamic section in this file."
else
    programs+=("$unpacked/usr/bin/emoji")
fi
for binary in "$unpacked/usr/bin/emoji" "$unpacked/usr/bin/emojicat" "$unpacked/usr/bin/emojifind"; do
    check "${binary##*/} stripped" "$(readelf -S "$binary" | grep -c -E '\.symtab|\.debug|\.comment')" 0
done
for binary in "${programs[@]}"; do
    check "${binary##*/} linked dynamically" "$(readelf -d "$binary" | grep -c 'NEEDED.*libc\.so')" 1
    check "${binary##*/} with full RELRO" "$(readelf -d "$binary" | grep -c 'FLAGS.*BIND_NOW')" 1
done
# Depends names exactly the packages that hold the libraries the programs
# need, for this machine's architecture (cross toolchains hold copies too).
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
check ".deb depends on what it links, from dpkg-shlibdeps" "$(deb_depends "$deb")" \
    "$(linked_packages "$multiarch" "${programs[@]}")"
# zsh completion goes where EMOJI_ZSH_COMPLETION_DIR says, under any
# prefix; the second tree has served its turn and is reconfigured for it.
zsh_dir=share/zsh/emoji-test-completions
cmake -S "$root" -B "$second" -DEMOJI_ZSH_COMPLETION_DIR=$zsh_dir >/dev/null ||
    fail "configuring with EMOJI_ZSH_COMPLETION_DIR failed"
cmake --build "$second" >/dev/null || fail "building with EMOJI_ZSH_COMPLETION_DIR failed"
for prefix in /usr /opt/emoji; do
    DESTDIR=$out/zsh-install cmake --install "$second" --prefix "$prefix" >/dev/null ||
        fail "install with EMOJI_ZSH_COMPLETION_DIR failed"
    check "files with EMOJI_ZSH_COMPLETION_DIR=$zsh_dir, prefix $prefix" \
        "$(files_under "$out/zsh-install$prefix")" \
        "$(installed_files_for "$prefix" "$linkage" |
            sed "s|^share/zsh/[a-z-]*/|$zsh_dir/|" | sort)"
done

check "emoji runs" "$("$unpacked/usr/bin/emoji" smile)" $'\xF0\x9F\x98\x84'
check "emojicat runs" "$(printf ':smile:' | "$unpacked/usr/bin/emojicat")" $'\xF0\x9F\x98\x84'
check "emojifind runs" "$(env -i "$unpacked/usr/bin/emojifind" -n 1 laptop)" $'\xF0\x9F\x92\xBB\t:computer:\tlaptop'
check ".deb recommends CLDR for emojifind's languages" \
    "$(dpkg-deb -f "$deb" Recommends | tr ',' '\n' | sed 's/^ *//' | grep -cx unicode-cldr-core)" 1
check "copyright covers emojifind's CLDR data" \
    "$(grep -A3 '^Files: emojifind/english_annotations.hpp$' "$doc/copyright" | grep -c '^License: Unicode-DFS-2016 and MIT$')" 1

finish
