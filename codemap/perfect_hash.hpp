// Perfect hashing, built at compile time: a hash picks a bucket, the
// bucket's displacement turns the hash into a slot, and the displacements
// are chosen so that no two keys share a slot. A lookup reads one slot,
// with no probing. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codemap {

// The first 8 bytes, or fewer, as a little-endian word: what a scanner loads
// from its input and masks with firstBytes.
constexpr std::uint64_t littleEndianWord(std::string_view bytes) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return word;
}

// A mask that keeps the first `count` bytes of a little-endian word.
constexpr std::uint64_t firstBytes(std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

template <unsigned bucketBits, unsigned slotBits>
struct PerfectHash {
    static constexpr std::size_t bucketCount = std::size_t{1} << bucketBits;
    static constexpr std::size_t slotCount = std::size_t{1} << slotBits;

    static constexpr std::size_t bucketOf(std::uint64_t hash) {
        return static_cast<std::size_t>(hash >> (64 - bucketBits));
    }
    // What a displacement adds to a hash; a scanner may keep these in a table.
    static constexpr std::uint64_t term(std::uint16_t displacement) {
        return displacement * 0xC2B2AE3D27D4EB4FULL;
    }
    static constexpr std::size_t slotAfter(std::uint64_t hash, std::uint64_t term) {
        return static_cast<std::size_t>(((hash + term) * 0x165667B19E3779F9ULL) >> (64 - slotBits));
    }

    std::array<std::uint16_t, bucketCount> displacements{};
    // The key in a slot, plus one; zero in a free slot.
    std::array<std::uint16_t, slotCount> keys{};
    bool perfect = false;  // every key got a slot of its own
};

// The index of keys with these hashes, which must all differ.
template <unsigned bucketBits, unsigned slotBits, std::size_t keyCount>
constexpr PerfectHash<bucketBits, slotBits> buildPerfectHash(
    const std::array<std::uint64_t, keyCount>& hashes) {
    using Index = PerfectHash<bucketBits, slotBits>;
    static_assert(keyCount < Index::slotCount / 2, "the index must stay sparse");
    static_assert(keyCount < 65535);
    constexpr std::size_t bucketCount = Index::bucketCount;
    Index index;
    std::array<std::size_t, bucketCount> bucketSizes{};
    for (const std::uint64_t hash : hashes) ++bucketSizes[Index::bucketOf(hash)];

    // The keys in order of bucket, the fullest buckets first, while most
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
    std::array<std::size_t, keyCount> members{};
    std::array<std::size_t, bucketCount> filled{};
    for (std::size_t key = 0; key < keyCount; ++key) {
        const std::size_t bucket = Index::bucketOf(hashes[key]);
        members[firstMember[bucket] + filled[bucket]++] = key;
    }

    for (const std::size_t bucket : order) {
        const std::size_t first = firstMember[bucket];
        const std::size_t count = bucketSizes[bucket];
        bool placed = count == 0;
        for (std::size_t d = 0; d < 65536 && !placed; ++d) {
            const std::uint64_t term = Index::term(static_cast<std::uint16_t>(d));
            std::size_t fits = 0;
            while (fits < count) {
                const std::size_t key = members[first + fits];
                const std::size_t slot = Index::slotAfter(hashes[key], term);
                if (index.keys[slot] != 0) break;
                index.keys[slot] = static_cast<std::uint16_t>(key + 1);
                ++fits;
            }
            placed = fits == count;
            if (!placed) {
                for (std::size_t i = 0; i < fits; ++i) {
                    index.keys[Index::slotAfter(hashes[members[first + i]], term)] = 0;
                }
            }
            if (placed) index.displacements[bucket] = static_cast<std::uint16_t>(d);
        }
        if (!placed) return index;
    }
    index.perfect = true;
    return index;
}

}  // namespace codemap
