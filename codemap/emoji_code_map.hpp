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

constexpr std::uint32_t hashKey(std::string_view key) {
    std::uint32_t hash = 2166136261U;  // FNV-1a
    for (const char byte : key) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619U;
    }
    return hash;
}

constexpr std::size_t firstSlot(std::string_view key) {
    return hashKey(key) & (emojiSlotCount - 1);
}

constexpr std::size_t nextSlot(std::size_t slot) {
    return (slot + 1) & (emojiSlotCount - 1);
}

// Indexes the rows, which must be fewer than the slots and have unique keys.
constexpr EmojiCodeMap buildEmojiCodeMap(std::span<const EmojiRow> rows) {
    EmojiCodeMap map{rows, {}};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::size_t slot = firstSlot(rows[row].key);
        while (map.slots[slot] != 0) {
            slot = nextSlot(slot);
        }
        map.slots[slot] = static_cast<std::uint16_t>(row + 1);
    }
    return map;
}

// Complete before main starts: buildEmojiCodeMap runs at compile time.
extern const EmojiCodeMap emojiCodeMap;

}  // namespace codemap
