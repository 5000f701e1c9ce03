// Every short code that emojicat knows, fully qualified, and the Unicode
// emoji facts around them; all of it usable at compile time. MIT licence:
// see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "emoji_code_map.hpp"
#include "emoji_rows.hpp"
#include "emoji_rows_added.hpp"
#include "emoji_rows_qualified.hpp"
#include "unicode_emoji.hpp"
#include "unicode_emoji_types.hpp"

namespace codemap {

namespace detail {

// U+FE0F, the emoji presentation selector, is EF B8 8F in UTF-8: three bytes
// that start no other character, so leaving them out keeps a text whole.
constexpr std::size_t skipSelectors(const char* text, std::size_t size, std::size_t at) {
    while (at + 2 < size && text[at] == '\xEF' && text[at + 1] == '\xB8' &&
           text[at + 2] == '\x8F') {
        at += 3;
    }
    return at;
}

// Compares the UTF-8 texts byte by byte as if every U+FE0F were left out:
// the order of unicodeEmoji. Plain pointers and indexes: in a constant
// evaluation every call and check counts against the compiler's limit.
constexpr int compareWithoutSelectors(std::string_view left, std::string_view right) {
    const char* const a = left.data();
    const char* const b = right.data();
    const std::size_t aSize = left.size();
    const std::size_t bSize = right.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
        if (i < aSize && a[i] == '\xEF') i = skipSelectors(a, aSize, i);
        if (j < bSize && b[j] == '\xEF') j = skipSelectors(b, bSize, j);
        if (i == aSize || j == bSize) {
            return static_cast<int>(i < aSize) - static_cast<int>(j < bSize);
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        }
        ++i;
        ++j;
    }
}

inline constexpr std::size_t noUnicodeEmoji = std::size(unicodeEmoji);

// The index of the row whose emoji equals text but for U+FE0F, or
// noUnicodeEmoji. An index, not a pointer: GCC's sanitizers make a pointer
// into the table no constant to compare.
constexpr std::size_t findUnicodeEmoji(std::string_view text) {
    std::size_t low = 0;
    std::size_t high = std::size(unicodeEmoji);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = compareWithoutSelectors(unicodeEmoji[middle].text, text);
        if (order == 0) {
            return middle;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return noUnicodeEmoji;
}

constexpr bool inRanges(std::span<const CodePointRange> ranges, char32_t point) {
    const auto range = std::ranges::upper_bound(ranges, point, {}, &CodePointRange::first);
    return range != ranges.begin() && point <= std::prev(range)->last;
}

}  // namespace detail

// The fully-qualified form (emoji-test.txt) of any form of an emoji that
// differs from it only in U+FE0F: the fully-qualified, minimally-qualified
// and unqualified forms the file lists, and also a U+FE0F too many, as in
// U+26A1 U+FE0F. Any other text is returned as it is, the empty text too.
constexpr std::string_view fullyQualified(std::string_view emoji) {
    const std::size_t row = detail::findUnicodeEmoji(emoji);
    return row != detail::noUnicodeEmoji ? unicodeEmoji[row].text : emoji;
}

// The place of a fully-qualified emoji in Unicode's emoji order (the order
// of emoji-test.txt), from 0; nothing for any other text.
constexpr std::optional<std::uint16_t> emojiOrder(std::string_view fullyQualifiedEmoji) {
    const std::size_t row = detail::findUnicodeEmoji(fullyQualifiedEmoji);
    if (row == detail::noUnicodeEmoji || unicodeEmoji[row].text != fullyQualifiedEmoji) {
        return std::nullopt;
    }
    return unicodeEmoji[row].order;
}

// Emoji_Presentation and Emoji_Modifier_Base of emoji-data.txt.
constexpr bool hasEmojiPresentation(char32_t point) {
    return detail::inRanges(emojiPresentationRanges, point);
}

constexpr bool isEmojiModifierBase(char32_t point) {
    return detail::inRanges(emojiModifierBaseRanges, point);
}

inline constexpr std::size_t knownEmojiRowCount = std::size(emojiRows) + std::size(emojiRowsAdded);

namespace detail {

constexpr std::string_view nameOf(const EmojiRow& row) {
    return row.key.substr(1, row.key.size() - 2);
}

struct KnownRows {
    std::array<EmojiRow, knownEmojiRowCount> rows;
    std::size_t qualifiedPlaced;
};

// The table's rows and the added ones, which share no name, merged in name
// order (the order of both lists), each value that is not fully qualified
// replaced by its generated fully-qualified form, then put in key order.
// Name and key order differ only where a name goes on from another one with
// a byte below ':' (":cat:" and ":cat2:"), so an insertion sort does that in
// one pass and a few moves: cheap at compile time, as the rest.
constexpr KnownRows buildKnownRows() {
    KnownRows known{};
    auto& rows = known.rows;
    std::ranges::merge(emojiRows, emojiRowsAdded, rows.begin(), {}, nameOf, nameOf);
    std::size_t& placed = known.qualifiedPlaced;
    for (EmojiRow& row : rows) {
        if (placed < std::size(emojiRowsQualified) && emojiRowsQualified[placed].key == row.key) {
            row.value = emojiRowsQualified[placed].value;
            ++placed;
        }
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        for (std::size_t j = i; j > 0 && rows[j].key < rows[j - 1].key; --j) {
            std::swap(rows[j], rows[j - 1]);
        }
    }
    return known;
}

inline constexpr KnownRows knownRows = buildKnownRows();
static_assert(knownRows.qualifiedPlaced == std::size(emojiRowsQualified),
              "emoji_rows_qualified.hpp names a row that is not known, or out of order");

}  // namespace detail

// Every short code emojicat knows: the table's names with the table's values
// and the names that the newer gemoji adds, sorted by key byte by byte, each
// value fully qualified. A text-less name (":octocat:") has an empty value.
inline constexpr std::array<EmojiRow, knownEmojiRowCount> knownEmojiRows = detail::knownRows.rows;

}  // namespace codemap
