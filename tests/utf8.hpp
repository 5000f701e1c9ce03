// Test helper: UTF-8 to code points and back, written apart from the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_utf8 {

// Expects well-formed UTF-8: the lead byte alone decides how many bytes a point takes, and nothing
// is validated.
inline std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves just the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        char32_t point = length == 1 ? lead : lead & (0x7FU >> length);
        // The second bound keeps a sequence cut off by the end of the text from reading past it.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

// Ascending limits give each point its shortest form, since 7, 11 and 16 payload bits fit in one,
// two and three bytes.
inline std::string encode(const std::vector<char32_t>& points) {
    std::string text;
    for (const char32_t p : points) {
        if (p < 0x80) {
            text += static_cast<char>(p);
        } else if (p < 0x800) {
            text += static_cast<char>(0xC0 | (p >> 6));
            text += static_cast<char>(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            text += static_cast<char>(0xE0 | (p >> 12));
            text += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            // For example, 0x1F600 becomes F0 9F 98 80.
            text += static_cast<char>(0xF0 | (p >> 18));
            text += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (p & 0x3F));
        }
    }
    return text;
}

}  // namespace testing_utf8
