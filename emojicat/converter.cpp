// MIT licence: see LICENSE.
#include "emojicat/converter.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "codemap/emoji_code_map.hpp"
#include "codemap/emoji_rows.hpp"
#include "emojicat/forward_index.hpp"
#include "emojicat/reverse_index.hpp"

namespace emojicat {
namespace {

using codemap::emojiRows;

constexpr ForwardIndex forwardIndex = buildForwardIndex();
static_assert(forwardIndex.perfect, "no displacement separates the keys of a bucket");
constexpr ReverseIndex reverseIndex = buildReverseIndex();
// Most emoji lie in the plane whose UTF-8 begins F0 9F: the node after those
// two bytes, where a match can start two steps down the trie.
constexpr std::uint16_t emojiPlaneNode = reverseIndex.child(reverseIndex.child(0, 0xF0), 0x9F);
static_assert(emojiPlaneNode != 0);

// A name holds 1 to this many bytes, between the two colons of its key.
constexpr std::size_t maxNameSize = codemap::maxKeySize - 2;

constexpr std::size_t growthOf(const codemap::EmojiRow& row) {
    const std::size_t bare = bareValue(row.value).size;
    if (bare == 0) return 1;
    return std::max((row.value.size() + row.key.size() - 1) / row.key.size(),
                    (row.key.size() + bare - 1) / bare);
}

constexpr bool rowsKeepGrowth() {
    return std::ranges::all_of(emojiRows,
                               [](const auto& row) { return growthOf(row) <= maxGrowth; });
}

static_assert(rowsKeepGrowth(), "a code or an emoji grows more than maxGrowth");
static_assert(maxNameSize + 1 < maxHeldBack);
// A match reads at most a code point and a U+FE0F past the longest match.
static_assert(longestMatch + 4 + variationSelector.size() < maxHeldBack);

constexpr std::array<bool, 256> nameBytes = [] {
    std::array<bool, 256> table{};
    for (unsigned byte = 'a'; byte <= 'z'; ++byte) table[byte] = true;
    for (unsigned byte = '0'; byte <= '9'; ++byte) table[byte] = true;
    table['_'] = table['+'] = table['-'] = true;
    return table;
}();

constexpr bool isNameByte(char byte) {
    return nameBytes[static_cast<unsigned char>(byte)];
}

// Whether an ASCII byte can begin a value (the base of a keycap).
constexpr bool beginsValue(char byte) {
    return reverseIndex.child(0, static_cast<unsigned char>(byte)) != 0;
}

// Copies size bytes, from sizeof(Word) to twice that many, as two
// overlapping words.
template <typename Word>
void copyEnds(char* out, const char* from, std::size_t size) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + size - sizeof tail, &tail, sizeof tail);
}

// Copies without a call for the short pieces text is mostly made of.
inline char* put(char* out, const char* from, std::size_t size) {
    if (size > 32) {
        std::memcpy(out, from, size);
    } else if (size >= 16) {
        copyEnds<std::array<char, 16>>(out, from, size);
    } else if (size >= 8) {
        copyEnds<std::uint64_t>(out, from, size);
    } else if (size >= 4) {
        copyEnds<std::uint32_t>(out, from, size);
    } else if (size > 0) {
        out[0] = from[0];
        out[size / 2] = from[size / 2];
        out[size - 1] = from[size - 1];
    }
    return out + size;
}

constexpr std::size_t blockSize = 64;

// One bit per byte of a 64-byte block, lowest bit first: which bytes are
// colons, and which are not ASCII.
struct BlockMasks {
    std::uint64_t colons;
    std::uint64_t nonAscii;
};

BlockMasks masksOf(const char* block) {
    const __m128i colon = _mm_set1_epi8(':');
    std::uint64_t colons = 0;
    std::uint64_t nonAscii = 0;
    for (unsigned part = 0; part < blockSize / 16; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto shift = 16 * part;
        colons |= std::uint64_t{static_cast<std::uint16_t>(
                      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, colon)))}
                  << shift;
        nonAscii |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))} << shift;
    }
    return {colons, nonAscii};
}

constexpr std::size_t stopVisiting = ~std::size_t{0};

// Calls visit(position) for each byte of in that `pick` marks in its block's
// masks, in order. visit returns the first position it wants to see next,
// past the marks it has dealt with, or stopVisiting.
template <typename Pick, typename Visit>
[[gnu::always_inline]] inline void forEachMarked(std::string_view in, Pick pick, Visit visit) {
    std::size_t resume = 0;
    const auto visitBlock = [&](std::size_t base, std::uint64_t marks) {
        while (true) {
            if (resume > base) {
                marks &= resume - base >= blockSize ? 0 : ~std::uint64_t{0} << (resume - base);
            }
            if (marks == 0) return true;
            resume = visit(base + static_cast<std::size_t>(std::countr_zero(marks)));
            if (resume == stopVisiting) return false;
        }
    };
    std::size_t base = 0;
    for (; base + blockSize <= in.size(); base += blockSize) {
        if (!visitBlock(base, pick(masksOf(in.data() + base)))) return;
    }
    if (base == in.size()) return;
    std::array<char, blockSize> last{};  // zero bytes are neither colons nor non-ASCII
    std::memcpy(last.data(), in.data() + base, in.size() - base);
    visitBlock(base, pick(masksOf(last.data())));
}

// Whether a byte string could still grow into a name.
bool allNameBytes(std::string_view bytes) {
    return std::ranges::all_of(bytes, isNameByte);
}

// One bit per byte of two 16-byte blocks, set where they differ.
std::uint64_t differingBytes(const char* got, const char* want) {
    const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(got)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(want)));
    return static_cast<std::uint16_t>(~_mm_movemask_epi8(same));
}

// The value of the key of this size at the start of window, which holds
// keyWindowSize readable bytes; nullopt when it is no key. Keys in the table
// are made of name bytes only, so a hit also proves that the candidate is a
// well-formed code. The value may be read as a paddedValueSize block.
[[gnu::always_inline]] inline std::optional<std::string_view> findValue(const char* window,
                                                                        std::size_t size) {
    // Most colons in text that open no code have a space before the next
    // one: that rules the candidate out before any table is read.
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
    const auto spaces = static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_set1_epi8(' ')))));
    if ((spaces & ((std::uint64_t{1} << size) - 1)) != 0) return std::nullopt;
    const WindowMask& mask = windowMasks[std::min<std::size_t>(size, 16)];
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, window, 8);
    std::memcpy(&high, window + 8, 8);
    std::uint64_t last = 0;
    std::memcpy(&last, window + lastWordAt(size), 8);
    const std::uint64_t hash = keyHash(size, low & mask.low, high & mask.high, last & mask.low);
    const std::size_t slot = forwardSlotOf(hash, forwardIndex.displacements[bucketOf(hash)]);
    const char* const entry = forwardIndex.packed.data() + forwardIndex.slots[slot];
    const char* const key = entry + 2;
    const std::uint64_t differ = differingBytes(window, key) |
                                 differingBytes(window + 16, key + 16) << 16 |
                                 differingBytes(window + 32, key + 32) << 32;
    const std::uint64_t keyBytes = (std::uint64_t{1} << size) - 1;
    if (static_cast<unsigned char>(entry[0]) != size || (differ & keyBytes) != 0) {
        return std::nullopt;
    }
    return std::string_view{key + size, static_cast<unsigned char>(entry[1])};
}

// Most text between two codes is shorter than this: it is copied as one
// block, without a branch on its size.
constexpr std::size_t gapBlockSize = 64;

// Copies at least gapBlockSize bytes: from may be read, and out written,
// that far past the start.
inline char* putGap(char* out, const char* from, std::size_t size) {
    std::memcpy(out, from, gapBlockSize);
    if (size > gapBlockSize)
        std::memcpy(out + gapBlockSize, from + gapBlockSize, size - gapBlockSize);
    return out + size;
}

// :name: to emoji. Each colon either closes a code that the colon before it
// opened, or is left to open the next one.
std::size_t codesToEmoji(std::string_view in, bool atEnd, char*& out) {
    constexpr std::size_t none = ~std::size_t{0};
    const char* const text = in.data();
    std::size_t copied = 0;  // in[copied, ...) is still to be written out
    std::size_t open = none;
    forEachMarked(
        in, [](const BlockMasks& masks) { return masks.colons; },
        [&](std::size_t colon) {
            // 1 to maxNameSize bytes between the two colons; "::" wraps around.
            if (open != none && colon - open - 2 < maxNameSize) {
                // Near the end of the input the key is read from a copy, so that
                // the fixed-size reads stay inside.
                const bool roomy = open + std::max(keyWindowSize, gapBlockSize) <= in.size();
                std::array<char, keyWindowSize> copy;
                if (!roomy) {
                    copy.fill(0);
                    std::memcpy(copy.data(), text + open, colon + 1 - open);
                }
                const char* window = roomy ? text + open : copy.data();
                if (const auto value = findValue(window, colon + 1 - open)) {
                    // A code without emoji text (GitHub's own images) stays as it is, whole.
                    if (!value->empty()) {
                        out = roomy ? putGap(out, text + copied, open - copied)
                                    : put(out, text + copied, open - copied);
                        std::memcpy(out, value->data(), paddedValueSize);
                        out += value->size();
                        copied = colon + 1;
                    }
                    open = none;
                    return colon + 1;
                }
            }
            open = colon;
            return colon + 1;
        });
    std::size_t consumed = in.size();
    // A name that the input has not finished yet.
    if (!atEnd && open != none && in.size() - open - 1 <= maxNameSize &&
        allNameBytes(in.substr(open + 1))) {
        consumed = open;
    }
    out = put(out, text + copied, consumed - copied);
    return consumed;
}

enum class Found { match, none, needMore };

struct Match {
    Found found;
    std::size_t size;    // bytes of input taken, U+FE0F included
    std::uint16_t code;  // as in TrieNode
};

// The longest value that matches at in[start]: the bare value's bytes, each
// code point optionally followed by one U+FE0F.
Match matchValue(std::string_view in, std::size_t start, bool atEnd) {
    Match best{Found::none, 0, 0};
    std::uint16_t node = 0;
    std::size_t pos = start;
    while (true) {
        if (pos == in.size()) {
            const bool more = !atEnd && reverseIndex.nodes[node].span != 0;
            return more ? Match{Found::needMore, 0, 0} : best;
        }
        node = reverseIndex.child(node, static_cast<unsigned char>(in[pos]));
        if (node == 0) return best;
        ++pos;
        const TrieNode& reached = reverseIndex.nodes[node];
        if (!reached.endsCodePoint) continue;
        const std::string_view rest = in.substr(pos, variationSelector.size());
        if (rest == variationSelector) {
            pos += variationSelector.size();
        } else if (!atEnd && rest.size() < variationSelector.size() &&
                   variationSelector.starts_with(rest)) {
            return {Found::needMore, 0, 0};
        }
        if (reached.code != 0) best = {Found::match, pos - start, reached.code};
    }
}

constexpr std::array<std::uint8_t, 256> sequenceSizes = [] {
    std::array<std::uint8_t, 256> sizes{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        sizes[byte] = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    }
    return sizes;
}();

// matchValue where the input goes on for at least maxHeldBack bytes, so that
// no test for its end is needed: a code point at a time.
Match matchValueAhead(const char* text) {
    Match best{Found::none, 0, 0};
    const bool inEmojiPlane = text[0] == '\xF0' && text[1] == '\x9F';
    std::uint16_t node = inEmojiPlane ? emojiPlaneNode : std::uint16_t{0};
    std::size_t known = inEmojiPlane ? 2 : 0;  // bytes of the first code point already walked
    const char* at = text;
    while (true) {
        // The trie holds whole UTF-8 sequences, so the first byte tells how
        // many bytes to follow before the node ends a code point.
        const std::size_t size = sequenceSizes[static_cast<unsigned char>(*at)];
        for (std::size_t i = known; i < size; ++i) {
            node = reverseIndex.child(node, static_cast<unsigned char>(at[i]));
            if (node == 0) return best;
        }
        at += size;
        known = 0;
        if (std::string_view{at, variationSelector.size()} == variationSelector) {
            at += variationSelector.size();
        }
        const TrieNode& reached = reverseIndex.nodes[node];
        if (reached.code != 0) {
            best = {Found::match, static_cast<std::size_t>(at - text), reached.code};
        }
        if (reached.span == 0) return best;
    }
}

// Emoji to :name:. Every value but a keycap begins with a non-ASCII byte,
// and a keycap's ASCII base is followed by one, so only the non-ASCII bytes
// and the byte before each need a look.
std::size_t emojiToCodes(std::string_view in, bool atEnd, char*& out) {
    std::size_t copied = 0;
    std::size_t pos = 0;  // in[0, pos) is settled
    std::size_t consumed = in.size();
    forEachMarked(
        in, [](const BlockMasks& masks) { return masks.nonAscii; },
        [&](std::size_t next) {
            std::size_t start = next > pos && beginsValue(in[next - 1]) ? next - 1 : next;
            const auto matchAt = [&](std::size_t at) {
                return at + maxHeldBack <= in.size() ? matchValueAhead(in.data() + at)
                                                     : matchValue(in, at, atEnd);
            };
            Match match = matchAt(start);
            if (match.found == Found::none && start != next) {
                start = next;
                match = matchAt(start);
            }
            if (match.found == Found::needMore) {
                consumed = start;
                return stopVisiting;
            }
            if (match.found == Found::none) {
                pos = next + 1;
                return pos;
            }
            out = start + gapBlockSize <= in.size()
                      ? putGap(out, in.data() + copied, start - copied)
                      : put(out, in.data() + copied, start - copied);
            const char* const code = reverseIndex.codes.data() + match.code - 1;
            std::memcpy(out, code + 1, codeBlockSize - 1);
            out += static_cast<unsigned char>(code[0]);
            pos = copied = start + match.size;
            return pos;
        });
    // A keycap's base at the very end may still get its U+20E3.
    if (!atEnd && consumed == in.size() && pos < in.size() && beginsValue(in.back())) {
        consumed = in.size() - 1;
    }
    out = put(out, in.data() + copied, consumed - copied);
    return consumed;
}

}  // namespace

Converter::Converted Converter::convert(std::string_view in, bool atEnd, char* out) const {
    char* const begin = out;
    const std::size_t consumed = direction_ == Direction::toEmoji ? codesToEmoji(in, atEnd, out)
                                                                  : emojiToCodes(in, atEnd, out);
    return {consumed, static_cast<std::size_t>(out - begin)};
}

void Converter::holdBack(std::string_view tail) {
    std::memmove(held_.data(), tail.data(), tail.size());
    heldSize_ = tail.size();
}

std::size_t Converter::feed(std::string_view chunk, std::span<char> out) {
    std::size_t written = 0;
    if (heldSize_ != 0) {
        // The held tail and enough of the chunk to settle every position in
        // the tail: no decision looks maxHeldBack bytes ahead.
        std::array<char, 2 * maxHeldBack> joined{};
        const std::size_t taken = std::min(chunk.size(), maxHeldBack);
        std::memcpy(joined.data(), held_.data(), heldSize_);
        std::memcpy(joined.data() + heldSize_, chunk.data(), taken);
        const std::string_view both{joined.data(), heldSize_ + taken};
        const Converted done = convert(both, false, out.data());
        written = done.written;
        if (done.consumed < heldSize_) {  // the whole chunk was short and is in `both`
            holdBack(both.substr(done.consumed));
            return written;
        }
        chunk.remove_prefix(done.consumed - heldSize_);
        heldSize_ = 0;
    }
    const Converted done = convert(chunk, false, out.data() + written);
    holdBack(chunk.substr(done.consumed));
    return written + done.written;
}

std::size_t Converter::finish(std::span<char> out) {
    const Converted done = convert({held_.data(), heldSize_}, true, out.data());
    heldSize_ = 0;
    return done.written;
}

}  // namespace emojicat
