// The emoji that the known short codes stand for, each once, worked out at
// compile time. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codemap/known_emoji.hpp"
#include "emojifind/english_annotations.hpp"

namespace emojifind {

inline constexpr std::uint16_t noOrder = 0xFFFF;
inline constexpr std::uint16_t noEnglish = 0xFFFF;

// An emoji and where its codes and English annotation are.
struct KnownEmoji {
    std::uint16_t codesBegin;  // in rowsByEmoji: its codes, in name order
    std::uint16_t codesEnd;
    std::uint16_t order;       // Unicode's emoji order
    std::uint16_t english;     // in englishAnnotations
};

namespace detail {

constexpr bool rowBefore(std::uint16_t a, std::uint16_t b) {
    const codemap::EmojiRow& left = codemap::knownEmojiRows[a];
    const codemap::EmojiRow& right = codemap::knownEmojiRows[b];
    return left.value != right.value ? left.value < right.value : left.key < right.key;
}

constexpr auto sortRowsByEmoji() {
    std::array<std::uint16_t, codemap::knownEmojiRowCount> rows{};
    for (std::size_t at = 0; at < rows.size(); ++at) rows[at] = static_cast<std::uint16_t>(at);
    std::sort(rows.begin(), rows.end(), rowBefore);
    return rows;
}

}  // namespace detail

// The rows of knownEmojiRows by emoji, then by name; text-less names first.
inline constexpr auto rowsByEmoji = detail::sortRowsByEmoji();

namespace detail {

constexpr std::string_view valueAt(std::size_t at) {
    return codemap::knownEmojiRows[rowsByEmoji[at]].value;
}

constexpr std::size_t countKnownEmoji() {
    std::size_t count = 0;
    for (std::size_t at = 0; at < rowsByEmoji.size(); ++at) {
        if (!valueAt(at).empty() && (at == 0 || valueAt(at) != valueAt(at - 1))) ++count;
    }
    return count;
}

constexpr std::uint16_t englishIndex(std::string_view emoji) {
    const auto* found = std::lower_bound(
        std::begin(englishAnnotations), std::end(englishAnnotations), emoji,
        [](const EnglishAnnotation& row, std::string_view key) { return row.emoji < key; });
    return found != std::end(englishAnnotations) && found->emoji == emoji
               ? static_cast<std::uint16_t>(found - std::begin(englishAnnotations))
               : noEnglish;
}

template <std::size_t count>
constexpr std::array<KnownEmoji, count> buildKnownEmoji() {
    std::array<KnownEmoji, count> known{};
    std::size_t next = 0;
    for (std::size_t at = 0; at < rowsByEmoji.size(); ++at) {
        const std::string_view value = valueAt(at);
        if (value.empty()) continue;
        if (at > 0 && value == valueAt(at - 1)) {
            ++known[next - 1].codesEnd;
            continue;
        }
        known[next++] = {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(at + 1),
                         codemap::emojiOrder(value).value_or(noOrder), englishIndex(value)};
    }
    return known;
}

}  // namespace detail

// Sorted by emoji byte by byte.
inline constexpr auto knownEmoji = detail::buildKnownEmoji<detail::countKnownEmoji()>();

[[nodiscard]] constexpr std::string_view emojiText(const KnownEmoji& known) {
    return codemap::knownEmojiRows[rowsByEmoji[known.codesBegin]].value;
}

// Its first short code in name order, with colons.
[[nodiscard]] constexpr std::string_view firstCode(const KnownEmoji& known) {
    return codemap::knownEmojiRows[rowsByEmoji[known.codesBegin]].key;
}

// The index in knownEmoji of an emoji in any qualification, or -1.
[[nodiscard]] constexpr std::ptrdiff_t knownEmojiIndex(std::string_view emoji) {
    const std::string_view qualified = codemap::fullyQualified(emoji);
    const auto* found = std::lower_bound(
        knownEmoji.begin(), knownEmoji.end(), qualified,
        [](const KnownEmoji& row, std::string_view key) { return emojiText(row) < key; });
    return found != knownEmoji.end() && emojiText(*found) == qualified ? found - knownEmoji.begin() : -1;
}

}  // namespace emojifind
