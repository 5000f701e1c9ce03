#!/usr/bin/env bash
# The scripts in tools/ that make and check the generated sources, run on the
# small data sets of tests/fixtures/tables instead of npm's gemoji and
# Debian's unicode-data, without network:
# - the check passes on the fixture's sources as written by hand, and fails
#   on a stale one, which it leaves as it is; --write puts it right;
# - gemoji that cannot be fetched or unpacked fails each script with a message;
# - the regenerated table keeps GitHub's text-less names;
# - a version file that disagrees with the data or with a generated header
#   fails the check, and the tree's own version files agree with its
#   generated headers;
# - the check runs by a relative path with CDPATH exported, and leaves no
#   __pycache__ in tools/;
# - the digest sorts its rows by bytes whatever the caller's locale.
# Usage: table_tooling_test.sh SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

source_dir=$1
fixture=$source_dir/tests/fixtures/tables
require python3 node tar sha256sum localedef

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
generated=(emoji_rows.hpp emoji_rows_added.hpp unicode_emoji.hpp emoji_rows_qualified.hpp)

# A tree of the tools under test with the fixture's pinned versions and
# sources, and the fixture's gemoji packed as npm would give them.
tree=$scratch/tree
tarballs=$scratch/tarballs
new_tree() {
    rm -rf "$tree" "$tarballs"
    mkdir -p "$tree/tools" "$tree/codemap" "$tarballs"
    cp "$source_dir"/tools/*.sh "$source_dir"/tools/*.py "$tree/tools/"
    cp "$fixture"/tools/* "$tree/tools/"
    cp "$fixture"/codemap/* "$tree/codemap/"
    local package
    for package in "$fixture"/gemoji-*; do
        tar czf "$tarballs/${package##*/}.tgz" -C "$package" package
    done
}

# Runs a script of the tree on the fixture's data, in the locale LOCALE
# (default C); prints its status.
run_tool() {
    env -u PYTHONDONTWRITEBYTECODE LOCPATH="$scratch/locales" LC_ALL="${LOCALE:-C}" EMOJI_GEMOJI_TARBALLS="${EMOJI_GEMOJI_TARBALLS-$tarballs}" \
        EMOJI_UNICODE_DIR="$fixture/unicode" "$tree/tools/$1" "${@:2}" >"$scratch/out" 2>&1
    echo $?
}

new_tree
check "check on the fixture as written" "$(run_tool check_emoji_rows.sh)" 0
check "its report" "$(grep -c 'is up to date$' "$scratch/out")" ${#generated[@]}
check "nothing left in tools/" "$([[ -e $tree/tools/__pycache__ ]] && echo __pycache__)" ""
# Run by a relative path, with an exported CDPATH (whose cd prints where it
# went).
check "check by a relative path with CDPATH set" \
    "$(cd "$scratch" && CDPATH=. EMOJI_GEMOJI_TARBALLS="$tarballs" EMOJI_UNICODE_DIR="$fixture/unicode" \
        tree/tools/check_emoji_rows.sh 2>&1 | grep -c 'is up to date$')" ${#generated[@]}

# gemoji that cannot be had: a tarball missing, npm failing as without
# network. Each script says so and fails, with no digest printed.
new_tree
rm "$tarballs/gemoji-8.1.0.tgz"
check "check without a tarball" "$(run_tool check_emoji_rows.sh)" 1
check "its message" "$(tail -1 "$scratch/out")" \
    "check_emoji_rows.sh: could not unpack $tarballs/gemoji-8.1.0.tgz"
mkdir "$scratch/bin"
printf '#!/bin/sh\necho "npm error code ECONNREFUSED" >&2\nexit 1\n' >"$scratch/bin/npm"
chmod +x "$scratch/bin/npm"
check "digest with npm failing" \
    "$(PATH=$scratch/bin:$PATH EMOJI_GEMOJI_TARBALLS='' run_tool emoji_rows_digest.sh) $(cat "$scratch/out")" \
    "1 npm error code ECONNREFUSED
emoji_rows_digest.sh: npm could not fetch gemoji 4.2.1 (is the registry reachable?)"

# A row the data set does not give, in each generated source in turn.
for file in "${generated[@]}"; do
    new_tree
    sed -i '0,/^    {/s//    {":stale_row:", "\\u2B1C"},\n    {/' "$tree/codemap/$file"
    cp "$tree/codemap/$file" "$scratch/stale"
    check "check with a stale $file" "$(run_tool check_emoji_rows.sh)" 1
    check "$file reported" "$(grep -c "^codemap/$file differs" "$scratch/out")" 1
    check "stale $file left as it was" "$(cmp -s "$scratch/stale" "$tree/codemap/$file" && echo same)" same
    check "--write with a stale $file" "$(run_tool check_emoji_rows.sh --write)" 0
    check "$file rewritten" "$(cmp -s "$fixture/codemap/$file" "$tree/codemap/$file" && echo same)" same
done

new_tree
run_tool check_emoji_rows.sh --write >/dev/null
check "text-less rows regenerated" "$(grep -cE '^    \{":[a-z0-9]+:", ""\},$' "$tree/codemap/emoji_rows.hpp")" 18
check "octocat regenerated" "$(grep -cFx '    {":octocat:", ""},' "$tree/codemap/emoji_rows.hpp")" 1

# A version file bumped without regenerating: the data is there (as npm
# would give it), but the committed header names the old version.
new_tree
cp -r "$fixture/gemoji-4.2.1" "$scratch/gemoji-4.2.2"
sed -i 's/"4.2.1"/"4.2.2"/' "$scratch/gemoji-4.2.2/package/package.json"
tar czf "$tarballs/gemoji-4.2.2.tgz" -C "$scratch/gemoji-4.2.2" package
echo 4.2.2 >"$tree/tools/gemoji_version"
check "check with a version file ahead of the header" "$(run_tool check_emoji_rows.sh)" 1
check "the table reported" "$(grep -c '^codemap/emoji_rows.hpp differs' "$scratch/out")" 1
run_tool check_emoji_rows.sh --write >/dev/null
check "the version file's version in the rewritten header" "$(head -1 "$tree/codemap/emoji_rows.hpp")" \
    "// Code generated by tools/check_emoji_rows.sh --write from npm gemoji 4.2.2; DO NOT EDIT."
# Data of another version than the file names.
new_tree
cp -r "$fixture/gemoji-8.1.0" "$scratch/gemoji-8.0.0"
sed -i 's/"8.1.0"/"8.0.0"/' "$scratch/gemoji-8.0.0/package/package.json"
tar czf "$tarballs/gemoji-8.1.0.tgz" -C "$scratch/gemoji-8.0.0" package
check "check with data of another version" "$(run_tool check_emoji_rows.sh)" 1
new_tree
echo 15.1.0 >"$tree/tools/unicode_data_version"
check "check with another Unicode version" "$(run_tool check_emoji_rows.sh)" 1

# The tree's own pins against its generated headers: this needs no network.
header_of() { head -1 "$source_dir/codemap/$1"; }
pin() { cat "$source_dir/tools/$1"; }
check "gemoji_version in emoji_rows.hpp" \
    "$(header_of emoji_rows.hpp)" \
    "// Code generated by tools/check_emoji_rows.sh --write from npm gemoji $(pin gemoji_version); DO NOT EDIT."
check "both gemoji versions in emoji_rows_added.hpp" \
    "$(header_of emoji_rows_added.hpp)" \
    "// Code generated by tools/check_emoji_rows.sh --write from npm gemoji $(pin gemoji_added_version) and $(pin gemoji_version); DO NOT EDIT."
check "unicode_data_version in unicode_emoji.hpp" \
    "$(header_of unicode_emoji.hpp)" \
    "// Code generated by tools/check_emoji_rows.sh --write from Debian unicode-data $(pin unicode_data_version); DO NOT EDIT."
check "every pin in emoji_rows_qualified.hpp" \
    "$(header_of emoji_rows_qualified.hpp)" \
    "// Code generated by tools/check_emoji_rows.sh --write from npm gemoji $(pin gemoji_version) and $(pin gemoji_added_version) and Debian unicode-data $(pin unicode_data_version); DO NOT EDIT."

# The digest of the fixture's rows, sorted by bytes. In en_US.UTF-8, whose
# collation skips punctuation at first, ":man_student:" would come after
# ":mandarin:" and ":cat2:" before ":cat:".
expected_rows=':+1: 👍
:-1: 👎
:100: 💯
:basecamp: 
:basecampy: 
:beetle: 🐞
:bowtie: 
:cat2: 🐈
:cat: 🐱
:copyright: ©️
:feelsgood: 
:finnadie: 
:goberserk: 
:godmode: 
:hurtrealbad: 
:label: 🏷
:man_student: 👨‍🎓
:mandarin: 🍊
:neckbeard: 
:octocat: 
:rage1: 
:rage2: 
:rage3: 
:rage4: 
:running_woman: 🏃‍♀
:shipit: 
:squirrel: 
:suspect: 
:tangerine: 🍊
:thumbsup: 👍
:trollface: 
:zap: ⚡️'
expected_digest=$(printf '%s\n' "$expected_rows" | sha256sum | cut -d' ' -f1)
locales=$scratch/locales
mkdir "$locales"
localedef -i en_US -f UTF-8 "$locales/en_US.UTF-8" >/dev/null 2>&1 || missing "the en_US locale's source (Debian's locales)"
check "en_US.UTF-8 sorts otherwise than bytes" \
    "$(printf '%s\n' "$expected_rows" | LOCPATH=$locales LC_ALL=en_US.UTF-8 sort | cmp -s - <(printf '%s\n' "$expected_rows") || echo differs)" differs
new_tree
for locale in C C.UTF-8 en_US.UTF-8; do
    check "digest in $locale" "$(LOCALE=$locale run_tool emoji_rows_digest.sh) $(cat "$scratch/out")" \
        "0 $expected_digest"
done

finish
