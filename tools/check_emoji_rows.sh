#!/usr/bin/env bash
# Regenerates every generated source in codemap/ and fails if one differs
# from the committed file:
#   emoji_rows.hpp        npm gemoji at tools/gemoji_version (the table)
#   emoji_rows_added.hpp  npm gemoji at tools/gemoji_added_version, less the table's names
#   unicode_emoji.hpp     Debian unicode-data at tools/unicode_data_version
#   emoji_rows_qualified.hpp  the fully-qualified values of the two gemoji's rows
# Run with --write to replace the files instead. Needs npm, node and python3.
# EMOJI_UNICODE_DIR names another directory holding emoji-test.txt and
# emoji-data.txt than the installed package's (for the tests' fixtures);
# EMOJI_GEMOJI_TARBALLS: see tools/gemoji_lib.sh.
set -euo pipefail
source "$(dirname "$0")/gemoji_lib.sh"

unicode_dir=${EMOJI_UNICODE_DIR:-/usr/share/unicode/emoji}
[[ -n ${EMOJI_UNICODE_DIR:-} ]] || needs_debian_package unicode-data "$unicode_data_version"

table_index=$(unpack_gemoji "$gemoji_version")
added_index=$(unpack_gemoji "$gemoji_added_version")
mkdir "$work/codemap"
python3 "$root/tools/generate_emoji_rows.py" "$table_index" >"$work/codemap/emoji_rows.hpp"
python3 "$root/tools/generate_emoji_rows.py" "$table_index" --added "$added_index" \
    >"$work/codemap/emoji_rows_added.hpp"
python3 "$root/tools/generate_unicode_emoji.py" "$unicode_dir" >"$work/codemap/unicode_emoji.hpp"
python3 "$root/tools/generate_emoji_rows.py" "$table_index" --qualified "$added_index" "$unicode_dir" \
    >"$work/codemap/emoji_rows_qualified.hpp"

status=0
for file in emoji_rows.hpp emoji_rows_added.hpp unicode_emoji.hpp emoji_rows_qualified.hpp; do
    write_or_compare "${1:-}" "codemap/$file" "$work/codemap/$file" || status=1
done
exit "$status"
