// MIT licence: see LICENSE.
#include "emoji_code_map.hpp"

#include "emoji_rows.hpp"

namespace codemap {
namespace {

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

constexpr bool rowsKeepBounds(std::span<const EmojiRow> rows) {
    for (const EmojiRow& row : rows) {
        if (row.key.size() > maxKeySize || row.value.size() > maxValueSize) {
            return false;
        }
    }
    return true;
}

static_assert(rowsKeepBounds(emojiRows), "a row is longer than maxKeySize or maxValueSize");
static_assert(std::size(emojiRows) * 10 < emojiSlotCount * 4, "the index must stay sparse");

}  // namespace

constinit const EmojiCodeMap emojiCodeMap = buildEmojiCodeMap(emojiRows);

std::optional<std::string_view> EmojiCodeMap::find(std::string_view key) const {
    for (std::size_t slot = firstSlot(key); slots[slot] != 0; slot = nextSlot(slot)) {
        const EmojiRow& row = rows[slots[slot] - 1U];
        if (row.key == key) {
            return row.value;
        }
    }
    return std::nullopt;
}

}  // namespace codemap
