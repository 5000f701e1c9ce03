#!/usr/bin/env python3
"""Writes emojifind/english_annotations.hpp: what emojifind searches in English.

    tools/check_english_annotations.sh --write

fetches npm's gemoji at the versions in tools/gemoji_version (the table's)
and tools/gemoji_added_version (the added names'), and runs this script on
them with Debian's CLDR and Unicode emoji data; without --write it compares
instead. By hand:

    python3 tools/generate_english_annotations.py TABLE.json ADDED.json \\
        /usr/share/unicode/cldr/common /usr/share/unicode/emoji/emoji-test.txt

TABLE.json is gemoji 4.2.1's index.json, ADDED.json gemoji 8.1.0's list
dumped to JSON (tools/gemoji_lib.sh shows how).

One row for each emoji that a known short code stands for, fully qualified
as emoji-test.txt writes it: its CLDR short name and keywords (annotations
and annotationsDerived, en.xml, with U+FE0F left out as CLDR writes them,
unconfirmed entries left out), then gemoji's description and tags: the
table's gemoji for the emoji that its names stand for, the newer gemoji for
those that only its added names stand for. Several keywords or tags are
joined with " | ", as CLDR writes them. Then CLDR's parentLocales
(supplemental/supplementalData.xml), its aliases of languages
(supplemental/supplementalMetadata.xml: tl is fil) and the likely script of
each language and region where it is not the language's own
(supplemental/likelySubtags.xml: zh_TW is zh_Hant_TW), for the fallback
between languages.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

from generate_emoji_rows import escaped as emoji_only, read_gemoji
from generate_unicode_emoji import emoji_test_rows

TOOLS = pathlib.Path(__file__).parent
GEMOJI_VERSION = (TOOLS / "gemoji_version").read_text().strip()
GEMOJI_ADDED_VERSION = (TOOLS / "gemoji_added_version").read_text().strip()
CLDR_VERSION = (TOOLS / "cldr_version").read_text().strip()
UNICODE_DATA_VERSION = (TOOLS / "unicode_data_version").read_text().strip()
SELECTOR = "\uFE0F"


def escaped(text):
    return "".join(
        c if " " <= c <= "~" and c not in '"\\' else
        f"\\u{ord(c):04X}" if ord(c) <= 0xFFFF else f"\\U{ord(c):08X}"
        for c in text
    )


def read_cldr(cldr_dir):
    """CLDR cp (no U+FE0F) to [short name, keywords], English."""
    found = {}
    for part in ("annotations", "annotationsDerived"):
        root = ET.parse(pathlib.Path(cldr_dir) / part / "en.xml").getroot()
        for note in root.iter("annotation"):
            if note.get("draft") == "unconfirmed" or note.text is None:
                continue
            entry = found.setdefault(note.get("cp"), ["", ""])
            text = " | ".join(k.strip() for k in note.text.split("|"))
            entry[0 if note.get("type") == "tts" else 1] = text
    return found


def read_parent_locales(cldr_dir):
    """Locale to its parent, where CLDR names one other than the truncated locale."""
    root = ET.parse(pathlib.Path(cldr_dir) / "supplemental" / "supplementalData.xml").getroot()
    return {
        locale: parent.get("parent")
        for parent in root.iter("parentLocale")
        for locale in parent.get("locales").split()
    }


def read_likely_scripts(cldr_dir):
    """Language and region to the script that CLDR finds likely for them, where
    it is not the language's own (zh_TW: Hant)."""
    root = ET.parse(pathlib.Path(cldr_dir) / "supplemental" / "likelySubtags.xml").getroot()
    likely = {tag.get("from"): tag.get("to") for tag in root.iter("likelySubtag")}
    scripts = {}
    for source, target in likely.items():
        parts = source.split("_")
        if len(parts) != 2 or parts[0] == "und" or len(parts[1]) == 4 or parts[0] not in likely:
            continue
        script = target.split("_")[1]
        if script != likely[parts[0]].split("_")[1]:
            scripts[source] = script
    return scripts


def read_language_aliases(cldr_dir):
    """A language code that CLDR replaces by another language, perhaps with
    a script (tl: fil, iw: he, sh: sr_Latn)."""
    root = ET.parse(pathlib.Path(cldr_dir) / "supplemental" / "supplementalMetadata.xml").getroot()
    return {
        alias.get("type"): alias.get("replacement")
        for alias in root.iter("languageAlias")
        if re.fullmatch("[a-z]{2,3}", alias.get("type"))
        and re.fullmatch("[a-z]{2,3}(_[A-Z][a-z]{3})?", alias.get("replacement") or "")
    }


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    table = dict(read_gemoji(sys.argv[1], GEMOJI_VERSION))
    newer = dict(read_gemoji(sys.argv[2], GEMOJI_ADDED_VERSION))
    forms = {key: text for key, (text, _) in emoji_test_rows(pathlib.Path(sys.argv[4])).items()}
    cldr = read_cldr(sys.argv[3])

    table_names = {name for info in table.values() for name in info["names"]}
    chosen = dict(table)
    for emoji, info in newer.items():
        if any(name not in table_names for name in info["names"]):
            chosen.setdefault(emoji, info)

    rows = {}
    for emoji, info in chosen.items():
        bare = emoji.replace(SELECTOR, "")
        qualified = forms.get(bare, emoji)
        if qualified in rows:
            continue
        name, keywords = cldr.get(bare, ["", ""])
        tags = " | ".join(info.get("tags", []))
        rows[qualified] = (name, keywords, info.get("description", ""), tags)

    out = sys.stdout
    out.write(
        "// Code generated by tools/check_english_annotations.sh --write from Unicode CLDR "
        f"{CLDR_VERSION} (Debian unicode-cldr-core), npm gemoji {GEMOJI_VERSION} and "
        f"{GEMOJI_ADDED_VERSION} and Unicode emoji-test.txt (Debian unicode-data "
        f"{UNICODE_DATA_VERSION}); DO NOT EDIT.\n"
        "// tools/generate_english_annotations.py writes one row for each emoji that a\n"
        "// known short code stands for, fully qualified: its CLDR English short name\n"
        "// and keywords, then gemoji's description and tags, several joined by \" | \";\n"
        "// then CLDR's parentLocales, language aliases and the likely scripts that are\n"
        "// not a language's own, for the fallback between languages. One row per line,\n"
        "// sorted by emoji byte by byte, and by locale.\n"
        "#pragma once\n\n"
        '#include "emojifind/annotation.hpp"\n\n'
        "namespace emojifind {\n\n"
        "inline constexpr EnglishAnnotation englishAnnotations[] = {\n"
    )
    for emoji in sorted(rows, key=lambda e: e.encode("utf-8")):
        fields = ", ".join(f'"{escaped(f)}"' for f in rows[emoji])
        out.write(f'    {{"{emoji_only(emoji)}", {fields}}},\n')
    out.write("};\n\n")
    out.write("// CLDR's parent of each locale whose parent is not the locale less its last part.\n")
    out.write("inline constexpr ParentLocale parentLocales[] = {\n")
    for locale, parent in sorted(read_parent_locales(sys.argv[3]).items()):
        out.write(f'    {{"{locale}", "{parent}"}},\n')
    out.write("};\n\n")
    out.write("// The languages that CLDR replaces by another, by the code of one.\n")
    out.write("inline constexpr LanguageAlias languageAliases[] = {\n")
    for language, replacement in sorted(read_language_aliases(sys.argv[3]).items()):
        out.write(f'    {{"{language}", "{replacement}"}},\n')
    out.write("};\n\n")
    out.write("// The script of each language and region whose likely script is not the language's.\n")
    out.write("inline constexpr LikelyScript likelyScripts[] = {\n")
    for locale, script in sorted(read_likely_scripts(sys.argv[3]).items()):
        out.write(f'    {{"{locale}", "{script}"}},\n')
    out.write("};\n\n}  // namespace emojifind\n")


if __name__ == "__main__":
    main()
