// The index from short codes to rows, built at compile time from the table's
// own rows, laid out so that a lookup takes few branches. MIT licence: see
// LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codemap/emoji_code_map.hpp"
#include "codemap/emoji_rows.hpp"

namespace emojicat {

// A key is compared as a window of this many bytes from its first colon,
// masked to its size.
inline constexpr std::size_t keyWindowSize = 48;
inline constexpr std::size_t paddedValueSize = 32;
static_assert(codemap::maxKeySize <= keyWindowSize && codemap::maxValueSize <= paddedValueSize);

// The masks that keep the first n bytes of the two words of a 16-byte window.
struct WindowMask {
    std::uint64_t low;
    std::uint64_t high;
};

constexpr std::uint64_t firstBytes(std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

inline constexpr std::array<WindowMask, 17> windowMasks = [] {
    std::array<WindowMask, 17> masks{};
    for (std::size_t size = 0; size <= 16; ++size) {
        masks[size] = {firstBytes(size), size > 8 ? firstBytes(size - 8) : 0};
    }
    return masks;
}();

// Hashes the key's size and its first 16 bytes (fewer for a shorter key),
// given as two little-endian words already masked to the key.
constexpr std::uint64_t keyHash(std::size_t size, std::uint64_t low, std::uint64_t high) {
    return (low ^ ((high << 29) | (high >> 35)) ^ size) * 0x9E3779B97F4A7C15ULL;
}

constexpr std::uint64_t littleEndianWord(std::string_view bytes) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return word;
}

constexpr std::uint64_t keyHash(std::string_view key) {
    const std::string_view high = key.size() > 8 ? key.substr(8) : std::string_view{};
    return keyHash(key.size(), littleEndianWord(key), littleEndianWord(high));
}

// The rows, packed one after another so that the whole index stays small
// enough to keep in cache while text streams past: the key's size, the
// value's size, the key, the value. The zero bytes at the end let every
// entry be read as a fixed-size block.
constexpr std::size_t packedRowsSize() {
    std::size_t size = 0;
    for (const codemap::EmojiRow& row : codemap::emojiRows) {
        size += 2 + row.key.size() + row.value.size();
    }
    return size + 2 + keyWindowSize + paddedValueSize;
}

inline constexpr unsigned forwardSlotBits = 12;
inline constexpr std::size_t forwardSlotCount = std::size_t{1} << forwardSlotBits;

// Open addressing, linear probing. A slot holds one plus the offset of its
// row in the packed rows (0: empty) and bits of the key's hash that rule out
// most wrong rows unread.
struct ForwardSlot {
    std::uint16_t entry = 0;
    std::uint16_t tag = 0;
};

constexpr std::size_t forwardSlotOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - forwardSlotBits));
}

constexpr std::uint16_t forwardTagOf(std::uint64_t hash) {
    return static_cast<std::uint16_t>(hash);
}

struct ForwardIndex {
    std::array<ForwardSlot, forwardSlotCount> slots{};
    std::array<char, packedRowsSize()> packed{};
};

static_assert(packedRowsSize() < 65535, "an entry's offset must fit a slot");

constexpr ForwardIndex buildForwardIndex() {
    ForwardIndex index;
    std::size_t at = 0;
    for (const codemap::EmojiRow& row : codemap::emojiRows) {
        const std::uint64_t hash = keyHash(row.key);
        std::size_t slot = forwardSlotOf(hash);
        while (index.slots[slot].entry != 0) slot = (slot + 1) % forwardSlotCount;
        index.slots[slot] = {static_cast<std::uint16_t>(at + 1), forwardTagOf(hash)};

        index.packed[at++] = static_cast<char>(row.key.size());
        index.packed[at++] = static_cast<char>(row.value.size());
        at = static_cast<std::size_t>(std::ranges::copy(row.key, index.packed.begin() + at).out -
                                      index.packed.begin());
        at = static_cast<std::size_t>(std::ranges::copy(row.value, index.packed.begin() + at).out -
                                      index.packed.begin());
    }
    return index;
}

static_assert(std::size(codemap::emojiRows) * 10 < forwardSlotCount * 4,
              "the index must stay sparse");

}  // namespace emojicat
