// MIT licence: see LICENSE.
#include "emoji_code_map.hpp"

#include <limits>

#include "emoji_rows.hpp"
#include "known_index.hpp"
#include "packed_table.hpp"

namespace codemap {
namespace {

// Packs the rows into one constant table during compilation and answers lookups and iteration from
// it. The static assertions stop the build if a row breaks a bound that the table relies on.
// EmojiCodeMap holds no data itself: its methods and its iterator's dereference all read the
// file-local table.
constexpr bool rowsKeepBounds(std::span<const EmojiRow> rows) {
    for (const EmojiRow& row : rows) {
        if (row.key.size() > maxKeySize || row.value.size() > maxValueSize) {
            return false;
        }
    }
    return true;
}

static_assert(rowsKeepBounds(emojiRows), "a row is longer than maxKeySize or maxValueSize");

// Every row of the table owns its slot of the known index: the key there is
// its own, so no two rows share a slot.
constexpr bool rowsOwnTheirSlots(std::span<const EmojiRow> rows) {
    for (const EmojiRow& row : rows) {
        const std::uint16_t known = knownIndex.keys[knownSlot(row.key)];
        // Entries are row numbers plus one, with 0 for an empty slot, so the zero test must come
        // before the subtraction.
        if (known == 0 || knownEmojiRows[known - 1U].key != row.key) {
            return false;
        }
    }
    return true;
}

static_assert(rowsOwnTheirSlots(emojiRows), "a row of the table is not a known key");

constexpr std::size_t textSize = packedTextSize(emojiRows);
static_assert(textSize <= std::numeric_limits<decltype(PackedRow::offset)>::max(),
              "the rows' text has outgrown PackedRow::offset");

constinit const PackedTable table = packEmojiRows<std::size(emojiRows), textSize>(emojiRows);

}  // namespace

constinit const EmojiCodeMap emojiCodeMap;

std::optional<std::string_view> EmojiCodeMap::find(std::string_view key) const {
    // A key has just one slot to look in, so two rows sharing one would leave a row that cannot be
    // found.
    const std::uint16_t owner = table.slots[knownSlot(key)];
    if (owner == 0) {
        return std::nullopt;
    }
    const EmojiRow row = table.row(owner - 1U);
    // Unknown keys are given a slot too, perhaps an occupied one, so only the full comparison
    // proves a match.
    if (row.key != key) {
        return std::nullopt;
    }
    return row.value;
}

EmojiRow EmojiCodeMap::operator[](std::size_t index) const {
    return table.row(index);
}

std::size_t EmojiCodeMap::size() const {
    return table.rows.size();
}

// The end iterator holds size(), one past the last row, and must not be dereferenced.
EmojiRow EmojiCodeMap::Iterator::operator*() const {
    return table.row(index_);
}

}  // namespace codemap
