// Finding the bytes that may begin a conversion, a 64-byte block at a time:
// SSE2 on x86-64 (AVX2 for the codes where the processor has it), NEON on
// arm64, and plain 64-bit words everywhere else.
// MIT licence: see LICENSE.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace emojicat {

inline constexpr std::size_t blockSize = 64;

// Eight bytes as a little-endian word, whatever the machine's byte order.
inline std::uint64_t loadLittle(const char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    } else {
        std::uint64_t word = 0;
        for (unsigned i = 0; i < 8; ++i) {
            word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
        }
        return word;
    }
}

// The masks of a block: one bit per byte, lowest bit first, set for the
// colons, or for the bytes that begin a multi-byte UTF-8 sequence (0xC0 and
// above), or for the colons that may open a code: those followed by a byte
// that may begin a name ('+', '-' or '0' to 0x7F, of which name bytes are
// a part). The last reads a byte past the block.

inline constexpr std::uint64_t highBit = 0x8080808080808080ULL;

// 0x80 in each zero byte of the word, and nothing else.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    return ~(((word & ~highBit) + ~highBit) | word) & highBit;
}

// The high bit of each byte of a word, gathered into its lowest 8 bits.
constexpr std::uint64_t gatherHighBits(std::uint64_t highBits) {
    return ((highBits >> 7) * 0x0102040810204080ULL) >> 56;
}

// The plain versions, for every machine; the SIMD ones must agree with them.
inline std::uint64_t portableColonMask(const char* block) {
    std::uint64_t colons = 0;
    for (unsigned part = 0; part < blockSize / 8; ++part) {
        const std::uint64_t word = loadLittle(block + 8 * part);
        colons |= gatherHighBits(zeroBytes(word ^ 0x3A3A3A3A3A3A3A3AULL)) << (8 * part);
    }
    return colons;
}

inline std::uint64_t portableLeadMask(const char* block) {
    std::uint64_t leads = 0;
    for (unsigned part = 0; part < blockSize / 8; ++part) {
        const std::uint64_t word = loadLittle(block + 8 * part);
        // Both high bits set: 0xC0 and above.
        leads |= gatherHighBits(word & (word << 1) & highBit) << (8 * part);
    }
    return leads;
}

// The bytes above ASCII.
inline std::uint64_t portableHighMask(const char* block) {
    std::uint64_t high = 0;
    for (unsigned part = 0; part < blockSize / 8; ++part) {
        high |= gatherHighBits(loadLittle(block + 8 * part) & highBit) << (8 * part);
    }
    return high;
}

// One bit per byte of two 64-byte stretches, set where they hold the same byte.
inline std::uint64_t portableEqualMask(const char* a, const char* b) {
    std::uint64_t equal = 0;
    for (unsigned part = 0; part < blockSize / 8; ++part) {
        const std::uint64_t differ = loadLittle(a + 8 * part) ^ loadLittle(b + 8 * part);
        equal |= gatherHighBits(zeroBytes(differ)) << (8 * part);
    }
    return equal;
}

constexpr bool mayBeginName(char byte) {
    return (byte >= '0' && static_cast<unsigned char>(byte) < 0x80) || byte == '+' || byte == '-';
}

// A block's colons that may open a code.
inline std::uint64_t portableOpenerMask(const char* block) {
    const std::uint64_t colons = portableColonMask(block);
    std::uint64_t openers = colons;
    for (std::uint64_t left = colons; left != 0; left &= left - 1) {
        const auto at = static_cast<unsigned>(std::countr_zero(left));
        if (!mayBeginName(block[at + 1])) openers &= ~(std::uint64_t{1} << at);
    }
    return openers;
}

#if defined(__SSE2__)

// Most blocks of text hold no colon, and most no byte above ASCII: a block
// is ruled out with one test before its mask is put together.
inline std::uint64_t colonMask(const char* block) {
    const __m128i colon = _mm_set1_epi8(':');
    constexpr unsigned parts = blockSize / 16;
    __m128i equal[parts];
    for (unsigned part = 0; part < parts; ++part) {
        equal[part] = _mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part)), colon);
    }
    const __m128i any =
        _mm_or_si128(_mm_or_si128(equal[0], equal[1]), _mm_or_si128(equal[2], equal[3]));
    if (_mm_movemask_epi8(any) == 0) return 0;
    std::uint64_t colons = 0;
    for (unsigned part = 0; part < parts; ++part) {
        colons |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(equal[part]))}
                  << (16 * part);
    }
    return colons;
}

inline std::uint64_t leadMask(const char* block) {
    constexpr unsigned parts = blockSize / 16;
    __m128i bytes[parts];
    for (unsigned part = 0; part < parts; ++part) {
        bytes[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    }
    const __m128i any =
        _mm_or_si128(_mm_or_si128(bytes[0], bytes[1]), _mm_or_si128(bytes[2], bytes[3]));
    if (_mm_movemask_epi8(any) == 0) return 0;
    const __m128i leadLow = _mm_set1_epi8(static_cast<char>(0xC0));
    std::uint64_t leads = 0;
    for (unsigned part = 0; part < parts; ++part) {
        const __m128i lead = _mm_cmpeq_epi8(_mm_max_epu8(bytes[part], leadLow), bytes[part]);
        leads |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(lead))} << (16 * part);
    }
    return leads;
}

inline std::uint64_t highMask(const char* block) {
    std::uint64_t high = 0;
    for (unsigned part = 0; part < blockSize / 16; ++part) {
        high |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part))))}
                << (16 * part);
    }
    return high;
}

inline std::uint64_t equalMask(const char* a, const char* b) {
    std::uint64_t equal = 0;
    for (unsigned part = 0; part < blockSize / 16; ++part) {
        const __m128i same =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * part)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * part)));
        equal |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(same))} << (16 * part);
    }
    return equal;
}

// Colons before a byte that may begin a name. A text's colons are mostly in
// URLs and after words, before '/' and ' ': they are ruled out here.
inline std::uint64_t openerMask(const char* block) {
    // Without a branch: in text with colons here and there, whether a block
    // holds one is a guess that fails too often.
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i plus = _mm_set1_epi8('+');
    const __m128i minus = _mm_set1_epi8('-');
    std::uint64_t openers = 0;
    for (unsigned part = 0; part < blockSize / 16; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const __m128i next =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part + 1));
        // Above '/' as a signed byte: '0' to 0x7F.
        const __m128i begins =
            _mm_or_si128(_mm_cmpgt_epi8(next, slash),
                         _mm_or_si128(_mm_cmpeq_epi8(next, plus), _mm_cmpeq_epi8(next, minus)));
        const __m128i colons = _mm_cmpeq_epi8(bytes, colon);
        openers |= std::uint64_t{static_cast<std::uint16_t>(
                       _mm_movemask_epi8(_mm_and_si128(colons, begins)))}
                   << (16 * part);
    }
    return openers;
}

#if defined(__x86_64__)

// The same with AVX2, for the processors that have it (hasAvx2), chosen
// while running: the build stays for every x86-64.
[[gnu::target("avx2")]] inline std::uint64_t avx2OpenerMask(const char* block) {
    const __m256i colon = _mm256_set1_epi8(':');
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i plus = _mm256_set1_epi8('+');
    const __m256i minus = _mm256_set1_epi8('-');
    std::uint64_t openers = 0;
    for (unsigned part = 0; part < blockSize / 32; ++part) {
        const __m256i bytes =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * part));
        const __m256i next =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * part + 1));
        const __m256i begins = _mm256_or_si256(
            _mm256_cmpgt_epi8(next, slash),
            _mm256_or_si256(_mm256_cmpeq_epi8(next, plus), _mm256_cmpeq_epi8(next, minus)));
        const __m256i colons = _mm256_cmpeq_epi8(bytes, colon);
        openers |= std::uint64_t{static_cast<std::uint32_t>(
                       _mm256_movemask_epi8(_mm256_and_si256(colons, begins)))}
                   << (32 * part);
    }
    return openers;
}

[[gnu::target("avx2")]] inline std::uint64_t avx2ColonMask(const char* block) {
    const __m256i colon = _mm256_set1_epi8(':');
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), colon)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), colon)));
    return std::uint64_t{high} << 32 | low;
}

[[gnu::target("avx2")]] inline std::uint64_t avx2EqualMask(const char* a, const char* b) {
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)))));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32)))));
    return std::uint64_t{high} << 32 | low;
}

// The AVX2 path also finds and clears bits with BMI1's instructions.
inline bool hasAvx2() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}
#endif

#elif defined(__ARM_NEON) && defined(__aarch64__)

// Four vectors of 0x00 or 0xFF bytes to one bit per byte.
inline std::uint64_t bitsOf(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, weights), vandq_u8(b, weights));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, weights), vandq_u8(d, weights));
    const uint8x16_t abcd = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
}

// As on x86-64, a block without a mark is ruled out with one test.
inline std::uint64_t marksOf(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    if (vmaxvq_u8(vorrq_u8(vorrq_u8(a, b), vorrq_u8(c, d))) == 0) return 0;
    return bitsOf(a, b, c, d);
}

inline std::uint64_t colonMask(const char* block) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
    const uint8x16_t colon = vdupq_n_u8(':');
    return marksOf(vceqq_u8(vld1q_u8(bytes), colon), vceqq_u8(vld1q_u8(bytes + 16), colon),
                   vceqq_u8(vld1q_u8(bytes + 32), colon), vceqq_u8(vld1q_u8(bytes + 48), colon));
}

inline std::uint64_t leadMask(const char* block) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
    const uint8x16_t low = vdupq_n_u8(0xC0);
    return marksOf(vcgeq_u8(vld1q_u8(bytes), low), vcgeq_u8(vld1q_u8(bytes + 16), low),
                   vcgeq_u8(vld1q_u8(bytes + 32), low), vcgeq_u8(vld1q_u8(bytes + 48), low));
}

inline std::uint64_t highMask(const char* block) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
    const uint8x16_t high = vdupq_n_u8(0x80);
    return bitsOf(vcgeq_u8(vld1q_u8(bytes), high), vcgeq_u8(vld1q_u8(bytes + 16), high),
                  vcgeq_u8(vld1q_u8(bytes + 32), high), vcgeq_u8(vld1q_u8(bytes + 48), high));
}

inline std::uint64_t equalMask(const char* a, const char* b) {
    const auto* left = reinterpret_cast<const std::uint8_t*>(a);
    const auto* right = reinterpret_cast<const std::uint8_t*>(b);
    return bitsOf(vceqq_u8(vld1q_u8(left), vld1q_u8(right)),
                  vceqq_u8(vld1q_u8(left + 16), vld1q_u8(right + 16)),
                  vceqq_u8(vld1q_u8(left + 32), vld1q_u8(right + 32)),
                  vceqq_u8(vld1q_u8(left + 48), vld1q_u8(right + 48)));
}

inline uint8x16_t openersOf(const std::uint8_t* bytes) {
    const uint8x16_t next = vld1q_u8(bytes + 1);
    const uint8x16_t begins =
        vorrq_u8(vcleq_u8(vsubq_u8(next, vdupq_n_u8('0')), vdupq_n_u8(0x7F - '0')),
                 vorrq_u8(vceqq_u8(next, vdupq_n_u8('+')), vceqq_u8(next, vdupq_n_u8('-'))));
    return vandq_u8(vceqq_u8(vld1q_u8(bytes), vdupq_n_u8(':')), begins);
}

inline std::uint64_t openerMask(const char* block) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block);
    return marksOf(openersOf(bytes), openersOf(bytes + 16), openersOf(bytes + 32),
                   openersOf(bytes + 48));
}

#else

inline std::uint64_t colonMask(const char* block) {
    return portableColonMask(block);
}

inline std::uint64_t leadMask(const char* block) {
    return portableLeadMask(block);
}

inline std::uint64_t openerMask(const char* block) {
    return portableOpenerMask(block);
}

inline std::uint64_t highMask(const char* block) {
    return portableHighMask(block);
}

inline std::uint64_t equalMask(const char* a, const char* b) {
    return portableEqualMask(a, b);
}

#endif

inline constexpr std::size_t stopVisiting = ~std::size_t{0};

// Calls visit(position) for each byte of the text that `pick` marks in its
// block's masks, in order, from `from` on. visit returns the first position
// it wants to see next, at least one past the one it was given, or
// stopVisiting. The last block is read from a copy, so that no read goes past
// the text.
template <typename Pick, typename Visit>
[[gnu::always_inline]] inline void forEachMarked(const char* text, std::size_t size,
                                                 std::size_t from, Pick pick, Visit visit) {
    std::size_t resume = from;
    const auto visitBlock = [&](std::size_t base, std::uint64_t marks) {
        if (resume > base) {
            marks &= resume - base >= blockSize ? 0 : ~std::uint64_t{0} << (resume - base);
        }
        while (marks != 0) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(marks));
            resume = visit(at);
            if (resume == stopVisiting) return false;
            // Most visits want the next mark: a skip past it is rarer.
            marks &= marks - 1;
            if (resume > at + 1) {
                marks &= resume - base >= blockSize ? 0 : ~std::uint64_t{0} << (resume - base);
            }
        }
        return true;
    };
    std::size_t base = from - from % blockSize;
    for (; base + blockSize <= size; base += blockSize) {
        const std::uint64_t marks = pick(text + base);
        if (marks != 0 && !visitBlock(base, marks)) return;
    }
    if (base >= size || resume >= size) return;
    char last[blockSize] = {};  // zero bytes are neither colons nor leads
    std::memcpy(last, text + base, size - base);
    visitBlock(base, pick(last));
}

}  // namespace emojicat
