// The index from emoji back to short codes, built at compile time from the
// rows. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "emojicat/known_rows.hpp"

namespace emojicat {

// U+FE0F, which text may carry or leave out after any code point of an emoji.
inline constexpr std::string_view variationSelector = "\xEF\xB8\x8F";

constexpr bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The size of the UTF-8 sequence that a lead byte begins.
constexpr std::size_t sequenceSize(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point that bytes begin with, its continuation bytes unchecked.
constexpr char32_t leadingCodePoint(const char* bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t size = sequenceSize(lead);
    char32_t point = size == 1 ? lead : lead & (0x7FU >> size);
    for (std::size_t i = 1; i < size; ++i) {
        point = (point << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3FU);
    }
    return point;
}

// The bytes of a value with every U+FE0F taken out: the form the index matches.
struct BareValue {
    std::array<char, longestValue> bytes{};
    std::size_t size = 0;

    [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr BareValue bareValue(std::string_view value) {
    BareValue bare;
    for (std::size_t i = 0; i < value.size();) {
        if (value.substr(i, variationSelector.size()) == variationSelector) {
            i += variationSelector.size();
        } else {
            bare.bytes[bare.size++] = value[i++];
        }
    }
    return bare;
}

// A trie over the bare values. Node 0 is the root; a node's children are the
// dense byte range [low, low + span) of `children`, where 0 stands for none
// (the root is nobody's child).
struct TrieNode {
    // Where a value ends here: one plus the offset in `codes` of the code of
    // the first name with that value; 0 where none ends.
    std::uint16_t code = 0;
    std::uint16_t childBase = 0;
    std::uint8_t low = 0;
    std::uint16_t span = 0;
    bool endsCodePoint = false;
    // Text may have a U+FE0F after the code point that ends here: after any
    // but a zero-width joiner or the first regional indicator of a flag,
    // where a U+FE0F would cut the grapheme cluster in two.
    bool takesSelector = false;
    // The value here is one code point that is text by default: an emoji
    // only with U+FE0F after it.
    bool textDefault = false;
};

// A code is copied as one block of this many bytes.
inline constexpr std::size_t codeBlockSize = 64;
static_assert(longestKey + 1 <= codeBlockSize);

namespace detail {

inline constexpr std::size_t draftCapacity = 8192;

// The trie while it is being built: children as sibling lists.
struct Draft {
    struct Node {
        std::uint16_t firstChild = 0;
        std::uint16_t nextSibling = 0;
        std::uint16_t row = 0;
        unsigned char byte = 0;
        bool endsCodePoint = false;
        bool takesSelector = false;
        bool textDefault = false;
    };
    std::array<Node, draftCapacity> nodes{};
    std::size_t nodeCount = 1;
    // Bytes of the longest bare value with U+FE0F after each code point.
    std::size_t longestMatch = 0;
    bool valuesCollide = false;  // two different values that differ only in U+FE0F
};

constexpr std::uint16_t childOf(Draft& draft, std::uint16_t parent, unsigned char byte) {
    for (std::uint16_t child = draft.nodes[parent].firstChild; child != 0;
         child = draft.nodes[child].nextSibling) {
        if (draft.nodes[child].byte == byte) return child;
    }
    const auto added = static_cast<std::uint16_t>(draft.nodeCount++);
    draft.nodes[added].byte = byte;
    draft.nodes[added].nextSibling = draft.nodes[parent].firstChild;
    draft.nodes[parent].firstChild = added;
    return added;
}

// The code point that a value of one code point holds, or 0.
constexpr char32_t onlyCodePoint(std::string_view bare) {
    if (bare.empty() || bare.size() != sequenceSize(static_cast<unsigned char>(bare[0]))) return 0;
    return leadingCodePoint(bare.data());
}

constexpr Draft draftTrie(std::span<const codemap::EmojiRow> rows) {
    Draft draft;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const BareValue bare = bareValue(rows[row].value);
        if (bare.size == 0) continue;
        std::uint16_t node = 0;
        std::size_t matchSize = bare.size;
        std::size_t pointStart = 0;
        std::size_t regionalRun = 0;
        for (std::size_t i = 0; i < bare.size; ++i) {
            node = childOf(draft, node, static_cast<unsigned char>(bare.bytes[i]));
            const bool endsCodePoint = i + 1 == bare.size || !isContinuationByte(bare.bytes[i + 1]);
            draft.nodes[node].endsCodePoint = endsCodePoint;
            if (!endsCodePoint) continue;
            const char32_t point =
                onlyCodePoint(bare.view().substr(pointStart, i + 1 - pointStart));
            const bool regional = point >= 0x1F1E6 && point <= 0x1F1FF;
            regionalRun = regional ? regionalRun + 1 : 0;
            const bool takesSelector = point != 0x200D && !(regional && regionalRun % 2 == 1);
            draft.nodes[node].takesSelector = takesSelector;
            if (takesSelector) matchSize += variationSelector.size();
            pointStart = i + 1;
        }
        draft.longestMatch = std::max(draft.longestMatch, matchSize);
        Draft::Node& end = draft.nodes[node];
        // Rows come in name order, so the first name of a shared value wins.
        if (end.row == 0) {
            end.row = static_cast<std::uint16_t>(row + 1);
            const char32_t only = onlyCodePoint(bare.view());
            end.textDefault = only != 0 && textByDefault(only);
        } else if (rows[end.row - 1U].value != rows[row].value) {
            draft.valuesCollide = true;
        }
    }
    return draft;
}

inline constexpr Draft draft = draftTrie(knownRows);

// The lowest and highest byte among a node's children; low > high when it has none.
struct ByteRange {
    unsigned low = 255;
    unsigned high = 0;
};

constexpr ByteRange childBytes(const Draft& trie, std::size_t node) {
    ByteRange range;
    for (std::uint16_t child = trie.nodes[node].firstChild; child != 0;
         child = trie.nodes[child].nextSibling) {
        range.low = std::min<unsigned>(range.low, trie.nodes[child].byte);
        range.high = std::max<unsigned>(range.high, trie.nodes[child].byte);
    }
    return range;
}

constexpr std::size_t childSlotCount() {
    std::size_t slots = 0;
    for (std::size_t node = 0; node < draft.nodeCount; ++node) {
        const ByteRange range = childBytes(draft, node);
        if (range.low <= range.high) slots += range.high - range.low + 1;
    }
    return slots;
}

// The codes, each after a byte with its size, then room to read the last one
// as a fixed-size block.
constexpr std::size_t codesSize() {
    std::size_t size = 0;
    for (std::size_t node = 0; node < draft.nodeCount; ++node) {
        if (draft.nodes[node].row != 0)
            size += 1 + knownRows[draft.nodes[node].row - 1U].key.size();
    }
    return size + codeBlockSize;
}

}  // namespace detail

inline constexpr std::size_t trieNodeCount = detail::draft.nodeCount;
inline constexpr std::size_t trieChildSlots = detail::childSlotCount();
// The most bytes of input a match can span.
inline constexpr std::size_t longestMatch = detail::draft.longestMatch;

static_assert(!detail::draft.valuesCollide, "two values differ only in U+FE0F");
inline constexpr std::size_t trieCodesSize = detail::codesSize();

static_assert(trieNodeCount < detail::draftCapacity && trieChildSlots < 65536 &&
              trieCodesSize < 65536);

struct ReverseIndex {
    std::array<TrieNode, trieNodeCount> nodes{};
    std::array<std::uint16_t, trieChildSlots> children{};
    std::array<char, trieCodesSize> codes{};

    // The child of node for byte, or 0 when there is none.
    [[nodiscard]] constexpr std::uint16_t child(std::uint16_t node, unsigned char byte) const {
        const TrieNode& parent = nodes[node];
        const unsigned offset = static_cast<unsigned>(byte - parent.low);
        return offset < parent.span ? children[parent.childBase + offset] : std::uint16_t{0};
    }
};

constexpr ReverseIndex buildReverseIndex() {
    ReverseIndex index;
    std::size_t used = 0;
    std::size_t codesUsed = 0;
    for (std::size_t node = 0; node < trieNodeCount; ++node) {
        const detail::Draft::Node& from = detail::draft.nodes[node];
        TrieNode& to = index.nodes[node];
        if (from.row != 0) {
            const std::string_view key = knownRows[from.row - 1U].key;
            to.code = static_cast<std::uint16_t>(codesUsed + 1);
            index.codes[codesUsed++] = static_cast<char>(key.size());
            for (const char byte : key) index.codes[codesUsed++] = byte;
        }
        to.endsCodePoint = from.endsCodePoint;
        to.takesSelector = from.takesSelector;
        to.textDefault = from.textDefault;
        const detail::ByteRange range = detail::childBytes(detail::draft, node);
        if (range.low > range.high) continue;
        to.low = static_cast<std::uint8_t>(range.low);
        to.span = static_cast<std::uint16_t>(range.high - range.low + 1);
        to.childBase = static_cast<std::uint16_t>(used);
        for (std::uint16_t child = from.firstChild; child != 0;
             child = detail::draft.nodes[child].nextSibling) {
            index.children[used + detail::draft.nodes[child].byte - range.low] = child;
        }
        used += to.span;
    }
    return index;
}

}  // namespace emojicat
