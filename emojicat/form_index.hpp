// The emoji as text most often holds them, fully qualified or with no
// U+FE0F at all, each with its code: one lookup finds the emoji that a run of
// bytes between two ASCII bytes spells. MIT licence: see LICENSE.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codemap/perfect_hash.hpp"
#include "emojicat/reverse_index.hpp"

namespace emojicat {

// A form is hashed as a window of this many bytes, masked to its size.
inline constexpr std::size_t formWindowSize = 32;
static_assert(longestValue <= formWindowSize);

// Hashes a form's size and its four words, masked to the form. Each word is
// multiplied on its own, so that the four multiplications run at once.
constexpr std::uint64_t formHash(std::size_t size, const std::array<std::uint64_t, 4>& words) {
    return ((words[0] * 0x9E3779B97F4A7C15ULL) ^ (words[1] * 0xC2B2AE3D27D4EB4FULL) ^
            (words[2] * 0x165667B19E3779F9ULL) ^ (words[3] * 0xD6E8FEB86659FD93ULL) ^ size) *
           0xFF51AFD7ED558CCDULL;
}

constexpr std::uint64_t formHash(std::string_view form) {
    const auto wordAt = [form](std::size_t at) {
        return codemap::littleEndianWord(form.substr(std::min(at, form.size())));
    };
    return formHash(form.size(), {wordAt(0), wordAt(8), wordAt(16), wordAt(24)});
}

namespace detail {

// An emoji that is text by default needs its U+FE0F: it has no bare form.
constexpr bool hasBareForm(std::size_t node) {
    const std::string_view value = knownRows[draft.nodes[node].row - 1U].value;
    return bareValue(value).view() != value && !draft.nodes[node].textDefault;
}

constexpr std::size_t formCount() {
    std::size_t count = 0;
    for (std::size_t node = 0; node < trieNodeCount; ++node) {
        if (draft.nodes[node].row != 0) count += hasBareForm(node) ? 2 : 1;
    }
    return count;
}

inline constexpr std::size_t formTotal = formCount();

// A form of the value of a trie node where one ends.
struct Form {
    std::array<char, formWindowSize> bytes{};
    std::size_t size = 0;
    std::uint16_t node = 0;

    [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// Each value fully qualified, as the first name with that value has it, and
// without its U+FE0F where it has one and may go without.
constexpr std::array<Form, formTotal> listForms() {
    std::array<Form, formTotal> forms{};
    std::size_t count = 0;
    const auto add = [&](std::string_view bytes, std::size_t node) {
        Form& form = forms[count++];
        for (const char byte : bytes) form.bytes[form.size++] = byte;
        form.node = static_cast<std::uint16_t>(node);
    };
    for (std::size_t node = 0; node < trieNodeCount; ++node) {
        if (draft.nodes[node].row == 0) continue;
        const std::string_view value = knownRows[draft.nodes[node].row - 1U].value;
        add(value, node);
        if (hasBareForm(node)) add(bareValue(value).view(), node);
    }
    return forms;
}

inline constexpr std::array<Form, formTotal> forms = listForms();

constexpr std::array<std::uint64_t, formTotal> formHashes() {
    std::array<std::uint64_t, formTotal> hashes{};
    for (std::size_t form = 0; form < formTotal; ++form)
        hashes[form] = formHash(forms[form].view());
    return hashes;
}

using FormHash = codemap::PerfectHash<10, 13>;
inline constexpr FormHash formHashIndex = codemap::buildPerfectHash<10, 13>(formHashes());
static_assert(formHashIndex.perfect, "no displacement separates the forms of a bucket");

constexpr std::size_t packedFormsSize() {
    std::size_t size = 3;
    for (const Form& form : forms) size += 3 + form.size;
    return size + 64;
}

}  // namespace detail

// The forms laid out by the hash's slots: each is its size, its code (as in
// ReverseIndex::nodes) in two bytes, then its bytes; zero bytes after the
// last let any be read as a 64-byte block.
struct FormIndex {
    std::array<std::uint64_t, detail::FormHash::bucketCount> terms{};
    // The offset of a slot's form in `packed`; 0 is a form that matches nothing.
    std::array<std::uint16_t, detail::FormHash::slotCount> slots{};
    std::array<char, detail::packedFormsSize()> packed{};
};

static_assert(detail::packedFormsSize() < 65536);

// The codes are those of `reverse`, the index that the forms' nodes are of.
constexpr FormIndex buildFormIndex(const ReverseIndex& reverse) {
    FormIndex index;
    for (std::size_t bucket = 0; bucket < detail::FormHash::bucketCount; ++bucket) {
        index.terms[bucket] = detail::FormHash::term(detail::formHashIndex.displacements[bucket]);
    }
    std::size_t at = 3;  // after the form that matches nothing
    for (std::size_t slot = 0; slot < detail::FormHash::slotCount; ++slot) {
        const std::uint16_t key = detail::formHashIndex.keys[slot];
        if (key == 0) continue;
        const detail::Form& form = detail::forms[key - 1U];
        const std::uint16_t code = reverse.nodes[form.node].code;
        index.slots[slot] = static_cast<std::uint16_t>(at);
        index.packed[at++] = static_cast<char>(form.size);
        index.packed[at++] = static_cast<char>(code & 0xFFU);
        index.packed[at++] = static_cast<char>(code >> 8);
        for (const char byte : form.view()) index.packed[at++] = byte;
    }
    return index;
}

}  // namespace emojicat
