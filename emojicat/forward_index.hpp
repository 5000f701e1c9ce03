// emojicat's rows laid out by the shared index's slots, at compile time, so
// that a lookup takes few branches. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "codemap/known_index.hpp"
#include "emojicat/known_rows.hpp"

namespace emojicat {

// A key is compared as a window of this many bytes from its first colon,
// masked to its size.
inline constexpr std::size_t keyWindowSize = 64;
inline constexpr std::size_t paddedValueSize = 64;
static_assert(longestKey <= keyWindowSize && longestValue <= paddedValueSize);

// The rows, packed one after another so that the whole index stays small
// enough to keep in cache while text streams past: the key's size, the
// value's size, the key, the value. The zero bytes at the end let every
// entry be read as a fixed-size block.
constexpr std::size_t packedRowsSize() {
    std::size_t size = 0;
    for (const codemap::EmojiRow& row : knownRows) {
        size += 2 + row.key.size() + row.value.size();
    }
    return 2 + size + 2 + keyWindowSize + paddedValueSize;
}

using Offset = std::conditional_t<packedRowsSize() < 65536, std::uint16_t, std::uint32_t>;

// The shared index's slots, each turned into the offset of its row here,
// next to a copy of its displacements: a lookup reads from one object.
struct ForwardIndex {
    // What each bucket's displacement adds to a hash.
    std::array<std::uint64_t, codemap::bucketCount> terms{};
    // The offset of a slot's row in `packed`; 0 is a row that matches no key.
    std::array<Offset, codemap::knownSlotCount> slots{};
    std::array<char, packedRowsSize()> packed{};
};

constexpr ForwardIndex buildForwardIndex() {
    ForwardIndex index;
    std::array<Offset, knownRowCount> offsets{};
    std::size_t at = 2;  // after the row that matches no key: sizes 0 and 0
    for (std::size_t row = 0; row < knownRowCount; ++row) {
        const codemap::EmojiRow& from = knownRows[row];
        offsets[row] = static_cast<Offset>(at);
        index.packed[at++] = static_cast<char>(from.key.size());
        index.packed[at++] = static_cast<char>(from.value.size());
        for (const char byte : from.key) index.packed[at++] = byte;
        for (const char byte : from.value) index.packed[at++] = byte;
    }
    for (std::size_t bucket = 0; bucket < codemap::bucketCount; ++bucket) {
        index.terms[bucket] = codemap::KnownIndex::term(codemap::knownDisplacements[bucket]);
    }
    for (std::size_t slot = 0; slot < codemap::knownSlotCount; ++slot) {
        const std::uint16_t row = codemap::knownIndex.keys[slot];
        if (row != 0) index.slots[slot] = offsets[row - 1U];
    }
    return index;
}

}  // namespace emojicat
