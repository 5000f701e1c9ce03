// The one index over every known short code, built at compile time: a
// perfect hash from a key to its slot, and in each slot the row of
// knownEmojiRows that owns it. Each command lays its own rows out by these
// slots. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "known_emoji.hpp"

namespace codemap {

// Hashes the key's size, its first 8 bytes and its last 8 (fewer for a
// short key, when both are its bytes), given as little-endian words already
// masked to the key: a scanner can feed words it loaded from its input as
// they are. No two known keys agree in all three.
constexpr std::uint64_t keyHash(std::size_t size, std::uint64_t first, std::uint64_t last) {
    return (first ^ ((last << 29) | (last >> 35)) ^ size) * 0x9E3779B97F4A7C15ULL;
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
    // A view made by hand, not by substr: its bounds check would throw, which
    // the libc-free emoji cannot link.
    const std::size_t last = lastWordAt(key.size());
    return keyHash(key.size(), littleEndianWord(key),
                   littleEndianWord(std::string_view{key.data() + last, key.size() - last}));
}

// The hash picks a bucket, the bucket's displacement turns the hash into a
// slot, and the displacements are chosen while compiling so that no two
// known keys share a slot: a lookup reads one slot, with no probing.
inline constexpr unsigned bucketBits = 9;
inline constexpr std::size_t bucketCount = std::size_t{1} << bucketBits;
inline constexpr unsigned knownSlotBits = 12;
inline constexpr std::size_t knownSlotCount = std::size_t{1} << knownSlotBits;

constexpr std::size_t bucketOf(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - bucketBits));
}

// What a displacement adds to a hash; a scanner may keep these in a table.
constexpr std::uint64_t displacementTerm(std::uint16_t displacement) {
    return displacement * 0xC2B2AE3D27D4EB4FULL;
}

constexpr std::size_t slotAfter(std::uint64_t hash, std::uint64_t term) {
    return static_cast<std::size_t>(((hash + term) * 0x165667B19E3779F9ULL) >> (64 - knownSlotBits));
}

constexpr std::size_t slotOf(std::uint64_t hash, std::uint16_t displacement) {
    return slotAfter(hash, displacementTerm(displacement));
}

struct KnownIndex {
    std::array<std::uint16_t, bucketCount> displacements{};
    // The row of knownEmojiRows in a slot, plus one; zero in a free slot.
    std::array<std::uint16_t, knownSlotCount> rows{};
    bool perfect = false;  // every key got a slot of its own
};

static_assert(knownEmojiRowCount < knownSlotCount / 2, "the index must stay sparse");

constexpr KnownIndex buildKnownIndex() {
    constexpr std::size_t rowCount = knownEmojiRowCount;
    KnownIndex index;
    std::array<std::uint64_t, rowCount> hashes{};
    std::array<std::size_t, bucketCount> bucketSizes{};
    for (std::size_t row = 0; row < rowCount; ++row) {
        hashes[row] = keyHash(knownEmojiRows[row].key);
        ++bucketSizes[bucketOf(hashes[row])];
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

    for (const std::size_t bucket : order) {
        const std::size_t first = firstMember[bucket];
        const std::size_t count = bucketSizes[bucket];
        bool placed = count == 0;
        for (std::size_t d = 0; d < 65536 && !placed; ++d) {
            const auto displacement = static_cast<std::uint16_t>(d);
            std::size_t fits = 0;
            while (fits < count) {
                const std::size_t row = members[first + fits];
                const std::size_t slot = slotOf(hashes[row], displacement);
                if (index.rows[slot] != 0) break;
                index.rows[slot] = static_cast<std::uint16_t>(row + 1);
                ++fits;
            }
            placed = fits == count;
            if (!placed) {
                for (std::size_t i = 0; i < fits; ++i) {
                    index.rows[slotOf(hashes[members[first + i]], displacement)] = 0;
                }
            }
            if (placed) index.displacements[bucket] = displacement;
        }
        if (!placed) return index;
    }
    index.perfect = true;
    return index;
}

inline constexpr KnownIndex knownIndex = buildKnownIndex();
static_assert(knownIndex.perfect, "no displacement separates the keys of a bucket");

// All that a lookup reads at run time; the rows serve to lay tables out.
inline constexpr std::array<std::uint16_t, bucketCount> knownDisplacements =
    knownIndex.displacements;

// The slot of a key: its own if the key is known, else any slot.
constexpr std::size_t knownSlot(std::uint64_t hash) {
    return slotOf(hash, knownDisplacements[bucketOf(hash)]);
}

constexpr std::size_t knownSlot(std::string_view key) {
    return knownSlot(keyHash(key));
}

}  // namespace codemap
