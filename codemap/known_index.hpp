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
#include "perfect_hash.hpp"

namespace codemap {

// Hashes the key's size, its first 8 bytes and its last 8 (fewer for a
// short key, when both are its bytes), given as little-endian words already
// masked to the key: a scanner can feed words it loaded from its input as
// they are. No two known keys agree in all three.
constexpr std::uint64_t keyHash(std::size_t size, std::uint64_t first, std::uint64_t last) {
    return (first ^ ((last << 29) | (last >> 35)) ^ size) * 0x9E3779B97F4A7C15ULL;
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

using KnownIndex = PerfectHash<9, 12>;
inline constexpr std::size_t bucketCount = KnownIndex::bucketCount;
inline constexpr std::size_t knownSlotCount = KnownIndex::slotCount;

constexpr KnownIndex buildKnownIndex() {
    std::array<std::uint64_t, knownEmojiRowCount> hashes{};
    for (std::size_t row = 0; row < knownEmojiRowCount; ++row) {
        hashes[row] = keyHash(knownEmojiRows[row].key);
    }
    return buildPerfectHash<9, 12>(hashes);
}

// In each slot, the row of knownEmojiRows that owns it, plus one.
inline constexpr KnownIndex knownIndex = buildKnownIndex();
static_assert(knownIndex.perfect, "no displacement separates the keys of a bucket");

// All that a lookup reads at run time; the rows serve to lay tables out.
inline constexpr std::array<std::uint16_t, bucketCount> knownDisplacements =
    knownIndex.displacements;

// The slot of a key: its own if the key is known, else any slot.
constexpr std::size_t knownSlot(std::uint64_t hash) {
    return KnownIndex::slotAfter(hash,
                                 KnownIndex::term(knownDisplacements[KnownIndex::bucketOf(hash)]));
}

constexpr std::size_t knownSlot(std::string_view key) {
    return knownSlot(keyHash(key));
}

}  // namespace codemap
