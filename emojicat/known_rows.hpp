// The rows emojicat converts, and the one property of Unicode's emoji data
// that it needs. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "codemap/known_emoji.hpp"

namespace emojicat {

inline constexpr auto& knownRows = codemap::knownEmojiRows;

// Whether a code point is shown as text unless U+FE0F follows it.
constexpr bool textByDefault(char32_t point) {
    return !codemap::hasEmojiPresentation(point);
}

inline constexpr std::size_t knownRowCount = std::size(knownRows);

inline constexpr std::size_t longestKey =
    std::ranges::max(knownRows, {}, [](const codemap::EmojiRow& row) {
        return row.key.size();
    }).key.size();
inline constexpr std::size_t longestValue =
    std::ranges::max(knownRows, {}, [](const codemap::EmojiRow& row) {
        return row.value.size();
    }).value.size();

}  // namespace emojicat
