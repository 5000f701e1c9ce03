// The built-in short-code table. MIT licence: see LICENSE.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
    std::array<std::uint16_t, emojiSlotCount> slots;

    [[nodiscard]] constexpr EmojiRow row(std::size_t index) const {
        const PackedRow& packed = rows[index];
        const std::string_view bytes{text.data() + packed.offset,
                                     std::size_t{packed.keySize} + packed.valueSize};
        return {bytes.substr(0, packed.keySize), bytes.substr(packed.keySize)};
    }
};

// The table: exact lookup and iteration in ascending order of name.
class EmojiCodeMap {
public:
    class Iterator {
    public:
        using value_type = EmojiRow;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(std::size_t index) : index_{index} {}
        [[nodiscard]] EmojiRow operator*() const;
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) { return Iterator{index_++}; }
        friend bool operator==(Iterator, Iterator) = default;

    private:
        std::size_t index_ = 0;
    };

    // Exact, byte-wise lookup; a found row may have an empty value.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;

    [[nodiscard]] EmojiRow operator[](std::size_t index) const;
    [[nodiscard]] Iterator begin() const { return Iterator{0}; }
    [[nodiscard]] Iterator end() const { return Iterator{size()}; }
    [[nodiscard]] std::size_t size() const;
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

constexpr std::size_t packedTextSize(std::span<const EmojiRow> rows) {
    std::size_t size = 0;
    for (const EmojiRow& row : rows) {
        size += row.key.size() + row.value.size();
    }
    return size;
}

// Packs and indexes the rows, which must be fewer than the slots, have
// unique keys and keep the bounds above; textSize is packedTextSize(rows).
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

        std::size_t slot = firstSlot(row.key);
        while (table.slots[slot] != 0) {
            slot = nextSlot(slot);
        }
        table.slots[slot] = static_cast<std::uint16_t>(index + 1);
    }
    return table;
}

// Complete before main starts: packEmojiRows runs at compile time.
extern const EmojiCodeMap emojiCodeMap;

}  // namespace codemap
