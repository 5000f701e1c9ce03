// The table packed for emoji: its rows in one byte string, indexed by the
// slots of the shared index. MIT licence: see LICENSE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "emoji_code_map.hpp"
#include "known_index.hpp"

namespace codemap {

// A row as a place in the table's one byte string: its key, then its value.
// The table holds no pointers, so a position-independent binary needs no
// relocation for it, and it is less than half the size of a list of views.
struct PackedRow {
    std::uint16_t offset;
    std::uint8_t keySize;
    std::uint8_t valueSize;
};

template <std::size_t rowCount, std::size_t textSize>
struct PackedTable {
    std::array<char, textSize> text;
    std::array<PackedRow, rowCount> rows;
    // For each slot of the known index, the row here that owns it, plus
    // one; zero where the slot's key, if any, is not in this table.
    std::array<std::uint16_t, knownSlotCount> slots;

    [[nodiscard]] constexpr EmojiRow row(std::size_t index) const {
        const PackedRow& packed = rows[index];
        const std::string_view bytes{text.data() + packed.offset,
                                     std::size_t{packed.keySize} + packed.valueSize};
        return {bytes.substr(0, packed.keySize), bytes.substr(packed.keySize)};
    }
};

constexpr std::size_t packedTextSize(std::span<const EmojiRow> rows) {
    std::size_t size = 0;
    for (const EmojiRow& row : rows) {
        size += row.key.size() + row.value.size();
    }
    return size;
}

// Packs and indexes the rows, which must be known keys (knownEmojiRows),
// unique and within the bounds above; textSize is packedTextSize(rows).
template <std::size_t rowCount, std::size_t textSize>
constexpr PackedTable<rowCount, textSize> packEmojiRows(std::span<const EmojiRow, rowCount> rows) {
    PackedTable<rowCount, textSize> table{};
    std::size_t offset = 0;
    for (std::size_t index = 0; index < rowCount; ++index) {
        const EmojiRow& row = rows[index];
        table.rows[index] = {static_cast<std::uint16_t>(offset),
                             static_cast<std::uint8_t>(row.key.size()),
                             static_cast<std::uint8_t>(row.value.size())};
        offset += row.key.copy(table.text.data() + offset, row.key.size());
        offset += row.value.copy(table.text.data() + offset, row.value.size());
        table.slots[knownSlot(row.key)] = static_cast<std::uint16_t>(index + 1);
    }
    return table;
}

}  // namespace codemap
