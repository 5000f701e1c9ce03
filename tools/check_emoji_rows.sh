#!/usr/bin/env bash
# Regenerates the row list from gemoji 4.2.1 (fetched with npm) and fails if
# it differs from codemap/emoji_rows.hpp. Run with --write to replace it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent gemoji@4.2.1 >/dev/null && tar xzf gemoji-4.2.1.tgz)
python3 "$root/tools/generate_emoji_rows.py" "$work/package/index.json" >"$work/emoji_rows.hpp"
if [[ ${1:-} == --write ]]; then
    cp "$work/emoji_rows.hpp" "$root/codemap/emoji_rows.hpp"
else
    diff -u "$root/codemap/emoji_rows.hpp" "$work/emoji_rows.hpp" && echo "codemap/emoji_rows.hpp is up to date"
fi
