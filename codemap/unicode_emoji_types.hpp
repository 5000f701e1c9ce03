// The rows of the tables generated from Unicode's emoji data. MIT licence: see LICENSE.
#pragma once

#include <cstdint>
#include <string_view>

namespace codemap {

// A fully-qualified emoji as UTF-8, and its place among the fully-qualified
// emoji of emoji-test.txt (Unicode's emoji order), counting from 0.
struct UnicodeEmoji {
    std::string_view text;
    std::uint16_t order;
};

// Code points first to last, both included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

}  // namespace codemap
