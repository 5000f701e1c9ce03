// MIT licence: see LICENSE.
#include "emoji_code_map.hpp"

#include "emoji_rows.hpp"

namespace codemap {
namespace {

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
