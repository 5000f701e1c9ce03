#!/usr/bin/env bash
# Prints the SHA-256 of every row as the data set gives it, one line per row,
# ":name: value", sorted byte by byte: the digest that the table test expects.
# Fetches gemoji at the version in tools/gemoji_version with npm; reads its
# index.json itself, apart from tools/generate_emoji_rows.py, so that a fault
# there shows as a mismatch. Needs npm and python3.
set -euo pipefail
source "$(dirname "$0")/gemoji_lib.sh"
gemoji_index=$(unpack_gemoji "$gemoji_version")
python3 - "$gemoji_index" <<'PYTHON' | LC_ALL=C sort | sha256sum | cut -d' ' -f1
import json
import sys

# GitHub's own images: names with no Unicode text, so an empty value.
for name in ("basecamp basecampy bowtie feelsgood finnadie goberserk godmode hurtrealbad "
             "neckbeard octocat rage1 rage2 rage3 rage4 shipit squirrel suspect trollface").split():
    sys.stdout.buffer.write(f":{name}: \n".encode("ascii"))
with open(sys.argv[1], encoding="utf-8") as f:
    for emoji, entry in json.load(f).items():
        for name in entry["names"]:
            sys.stdout.buffer.write(f":{name}: {emoji}\n".encode("utf-8"))
PYTHON
