// The index from short codes to rows, built at compile time from the rows,
// laid out so that a lookup takes few branches. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "emojicat/known_rows.hpp"

namespace emojicat {

// A key is compared as a window of this many bytes from its first colon,
// masked to its size.
inline constexpr std::size_t keyWindowSize = 64;
inline constexpr std::size_t paddedValueSize = 64;
static_assert(longestKey <= keyWindowSize && longestValue <= paddedValueSize);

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

// Hashes the key's size, its first 16 bytes and its last 8 (fewer for a
// short key), given as little-endian words already masked to the key.
constexpr std::uint64_t keyHash(std::size_t size, std::uint64_t low, std::uint64_t high,
                                std::uint64_t last) {
    return (low ^ ((high << 29) | (high >> 35)) ^ ((last << 47) | (last >> 17)) ^ size) *
           0x9E3779B97F4A7C15ULL;
}

constexpr std::uint64_t littleEndianWord(std::string_view bytes) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return word;
}

// Where the last word of a key starts.
constexpr std::size_t lastWordAt(std::size_t size) {
    return size >= 8 ? size - 8 : 0;
}

constexpr std::uint64_t keyHash(std::string_view key) {
    const std::string_view high = key.size() > 8 ? key.substr(8) : std::string_view{};
    return keyHash(key.size(), littleEndianWord(key), littleEndianWord(high),
                   littleEndianWord(key.substr(lastWordAt(key.size()))));
}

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

// A perfect hash: the hash picks a bucket, the bucket's displacement turns
// the hash into a slot, and the displacements are chosen while compiling so
// that no two keys share a slot. A lookup reads one slot and one row, with
// no probing.
inline constexpr unsigned bucketBits = 9;
inline constexpr std::size_t bucketCount = std::size_t{1} << bucketBits;
inline constexpr unsigned forwardSlotBits = 12;
inline constexpr std::size_t forwardSlotCount = std::size_t{1} << forwardSlotBits;

constexpr std::size_t bucketOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - bucketBits));
}

constexpr std::size_t forwardSlotOf(std::uint64_t hash, std::uint16_t displacement) {
    return static_cast<std::size_t>(
        ((hash + displacement * 0xC2B2AE3D27D4EB4FULL) * 0x165667B19E3779F9ULL) >>
        (64 - forwardSlotBits));
}

using Offset = std::conditional_t<packedRowsSize() < 65536, std::uint16_t, std::uint32_t>;

struct ForwardIndex {
    std::array<std::uint16_t, bucketCount> displacements{};
    // The offset of a slot's row in `packed`; 0 is a row that matches no key.
    std::array<Offset, forwardSlotCount> slots{};
    std::array<char, packedRowsSize()> packed{};
    bool perfect = false;  // every key got a slot of its own
};

constexpr ForwardIndex buildForwardIndex() {
    constexpr std::size_t rowCount = knownRowCount;
    ForwardIndex index;
    std::array<std::uint64_t, rowCount> hashes{};
    std::array<Offset, rowCount> offsets{};
    std::array<std::size_t, bucketCount> bucketSizes{};
    std::size_t at = 2;  // after the row that matches no key: sizes 0 and 0
    for (std::size_t row = 0; row < rowCount; ++row) {
        const codemap::EmojiRow& from = knownRows[row];
        hashes[row] = keyHash(from.key);
        ++bucketSizes[bucketOf(hashes[row])];
        offsets[row] = static_cast<Offset>(at);
        index.packed[at++] = static_cast<char>(from.key.size());
        index.packed[at++] = static_cast<char>(from.value.size());
        for (const char byte : from.key) index.packed[at++] = byte;
        for (const char byte : from.value) index.packed[at++] = byte;
    }

    // The rows in order of bucket, the fullest buckets first, while most
    // slots are still free.
    std::array<std::size_t, bucketCount> order{};
    for (std::size_t bucket = 0; bucket < bucketCount; ++bucket) order[bucket] = bucket;
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
        return bucketSizes[a] > bucketSizes[b] || (bucketSizes[a] == bucketSizes[b] && a < b);
    });
    std::array<std::size_t, bucketCount + 1> firstMember{};
    for (std::size_t bucket = 0; bucket < bucketCount; ++bucket) {
        firstMember[bucket + 1] = firstMember[bucket] + bucketSizes[bucket];
    }
    std::array<std::size_t, rowCount> members{};
    std::array<std::size_t, bucketCount> filled{};
    for (std::size_t row = 0; row < rowCount; ++row) {
        const std::size_t bucket = bucketOf(hashes[row]);
        members[firstMember[bucket] + filled[bucket]++] = row;
    }

    std::array<bool, forwardSlotCount> taken{};
    for (const std::size_t bucket : order) {
        const std::size_t first = firstMember[bucket];
        const std::size_t count = bucketSizes[bucket];
        bool placed = count == 0;
        for (std::size_t d = 0; d < 65536 && !placed; ++d) {
            const auto displacement = static_cast<std::uint16_t>(d);
            std::size_t fits = 0;
            while (fits < count) {
                const std::size_t slot = forwardSlotOf(hashes[members[first + fits]], displacement);
                if (taken[slot]) break;
                taken[slot] = true;
                ++fits;
            }
            placed = fits == count;
            for (std::size_t i = 0; i < fits; ++i) {
                const std::size_t row = members[first + i];
                const std::size_t slot = forwardSlotOf(hashes[row], displacement);
                if (placed) {
                    index.slots[slot] = offsets[row];
                } else {
                    taken[slot] = false;
                }
            }
            if (placed) index.displacements[bucket] = displacement;
        }
        if (!placed) return index;
    }
    index.perfect = true;
    return index;
}

}  // namespace emojicat
