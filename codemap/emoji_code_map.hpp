// The built-in short-code table. MIT licence: see LICENSE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace codemap {

// key is ":" + name + ":"; value is UTF-8 emoji text, possibly empty.
struct EmojiRow {
    std::string_view key;
    std::string_view value;
};

// Open addressing over the rows: each slot holds a row number plus one, or
// zero when empty. The slot count keeps the load under 40 %.
inline constexpr std::size_t emojiSlotCount = 4096;

// Bounds that every row keeps, checked when the table is compiled.
inline constexpr std::size_t maxKeySize = 38;
inline constexpr std::size_t maxValueSize = 27;

struct EmojiCodeMap {
    std::span<const EmojiRow> rows;  // iteration order: ascending by name
    std::array<std::uint16_t, emojiSlotCount> slots;

    // Exact, byte-wise lookup; a found row may have an empty value.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;

    [[nodiscard]] auto begin() const { return rows.begin(); }
    [[nodiscard]] auto end() const { return rows.end(); }
    [[nodiscard]] std::size_t size() const { return rows.size(); }
};

// Complete before main starts: the index is built at compile time.
extern const EmojiCodeMap emojiCodeMap;

}  // namespace codemap
