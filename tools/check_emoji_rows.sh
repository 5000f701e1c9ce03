#!/usr/bin/env bash
# Regenerates the row list from the npm package gemoji, at the version in
# tools/gemoji_version, and fails if it differs from codemap/emoji_rows.hpp.
# Run with --write to replace the file instead. Needs npm and python3.
set -euo pipefail
source "$(dirname "$0")/gemoji_lib.sh"
python3 "$root/tools/generate_emoji_rows.py" "$gemoji_index" >"$work/emoji_rows.hpp"
if [[ ${1:-} == --write ]]; then
    cp "$work/emoji_rows.hpp" "$root/codemap/emoji_rows.hpp"
else
    diff -u "$root/codemap/emoji_rows.hpp" "$work/emoji_rows.hpp" && echo "codemap/emoji_rows.hpp is up to date"
fi
