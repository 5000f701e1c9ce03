// MIT licence: see LICENSE.
#include "emojifind/tone.hpp"

#include <array>
#include <vector>

#include "codemap/known_emoji.hpp"
#include "emojifind/fold.hpp"

namespace emojifind {
namespace {

// Turns a tone's name into its modifier and puts that modifier into an emoji. The emoji is decoded
// to code points first, because whether a selector goes or a modifier is added depends on the
// neighbouring points. The result is encoded again as UTF-8 and kept only if codemap::emojiOrder
// knows it.
constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t presentationSelector = 0xFE0F;

// The branches go by encoded length, one to four bytes: U+1F3FB takes the last and gives F0 9F 8F
// BB.
void appendUtf8(char32_t point, std::string& out) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

}  // namespace

std::optional<char32_t> parseSkinTone(std::string_view name) {
    constexpr std::array<std::string_view, 5> names{"light", "medium-light", "medium",
                                                    "medium-dark", "dark"};
    for (std::size_t tone = 0; tone < names.size(); ++tone) {
        // Names match exactly, case included. The digit is one more than the index: "4" is index
        // 3, so U+1F3FE.
        if (name == names[tone] || (name.size() == 1 && name[0] == static_cast<char>('1' + tone)))
            return static_cast<char32_t>(0x1F3FB + tone);
    }
    return std::nullopt;
}

std::string withSkinTone(std::string_view emoji, char32_t modifier) {
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < emoji.size();) {
        const auto [point, next] = nextCodePoint(emoji, at);
        points.push_back(point);
        at = next;
    }
    std::string toned;
    for (std::size_t at = 0; at < points.size(); ++at) {
        const char32_t point = points[at];
        // Looks at the decoded input, since toned already ends in the modifier here: U+261D U+FE0F
        // becomes U+261D U+1F3FB. After any other character the selector stays.
        if (point == presentationSelector && at > 0 && codemap::isEmojiModifierBase(points[at - 1]))
            continue;  // a modifier takes the selector's place
        appendUtf8(point, toned);
        // The handshake between two people (U+1F9D1 U+200D U+1F91D U+200D
        // U+1F9D1) keeps its colour while the people take the tone.
        const bool joinedOnBothSides = at > 0 && points[at - 1] == zeroWidthJoiner &&
                                       at + 1 < points.size() && points[at + 1] == zeroWidthJoiner;
        // Both neighbours must be joiners, so a handshake on its own takes the tone.
        if (codemap::isEmojiModifierBase(point) && !joinedOnBothSides) appendUtf8(modifier, toned);
    }
    return codemap::emojiOrder(toned) ? toned : std::string{emoji};
}

}  // namespace emojifind
