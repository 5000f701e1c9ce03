// MIT licence: see LICENSE.
#include "emoji_code_map.hpp"

#include <limits>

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

constexpr std::size_t textSize = packedTextSize(emojiRows);
static_assert(textSize <= std::numeric_limits<decltype(PackedRow::offset)>::max(),
              "the rows' text has outgrown PackedRow::offset");

constinit const PackedTable table = packEmojiRows<std::size(emojiRows), textSize>(emojiRows);

}  // namespace

constinit const EmojiCodeMap emojiCodeMap;

std::optional<std::string_view> EmojiCodeMap::find(std::string_view key) const {
    for (std::size_t slot = firstSlot(key); table.slots[slot] != 0; slot = nextSlot(slot)) {
        const EmojiRow row = table.row(table.slots[slot] - 1U);
        if (row.key == key) {
            return row.value;
        }
    }
    return std::nullopt;
}

EmojiRow EmojiCodeMap::operator[](std::size_t index) const {
    return table.row(index);
}

std::size_t EmojiCodeMap::size() const {
    return table.rows.size();
}

EmojiRow EmojiCodeMap::Iterator::operator*() const {
    return table.row(index_);
}

}  // namespace codemap
