#!/usr/bin/env bash
# Regenerates emojifind/english_annotations.hpp from Debian's CLDR
# (unicode-cldr-core at tools/cldr_version), Debian's unicode-data (at
# tools/unicode_data_version) and npm's gemoji (at tools/gemoji_version and
# tools/gemoji_added_version), and fails if it differs from the committed
# file. Run with --write to replace the file instead. Needs npm, node and
# python3.
set -euo pipefail
source "$(dirname "$0")/gemoji_lib.sh"

cldr_version=$(cat "$root/tools/cldr_version")
cldr_dir=/usr/share/unicode/cldr/common
emoji_test=/usr/share/unicode/emoji/emoji-test.txt
for package in "unicode-cldr-core $cldr_version" "unicode-data $unicode_data_version"; do
    read -r name version <<<"$package"
    installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || installed=none
    [[ ${installed%%-*} == "$version" ]] || {
        echo "check_english_annotations.sh: needs Debian's $name $version, found $installed" >&2
        exit 1
    }
done

table_index=$(unpack_gemoji "$gemoji_version")
added_index=$(unpack_gemoji "$gemoji_added_version")
file=emojifind/english_annotations.hpp
python3 "$root/tools/generate_english_annotations.py" "$table_index" "$added_index" \
    "$cldr_dir" "$emoji_test" >"$work/english_annotations.hpp"
if [[ ${1:-} == --write ]]; then
    cp "$work/english_annotations.hpp" "$root/$file"
elif diff -u "$root/$file" "$work/english_annotations.hpp"; then
    echo "$file is up to date"
else
    echo "$file differs from its data: tools/check_english_annotations.sh --write regenerates it" >&2
    exit 1
fi
