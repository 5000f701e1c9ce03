// The listings as they must look, spelled out from the rows; shared by the
// tests and the fuzz target.
#pragma once

#include <string>

#include "codemap/emoji_code_map.hpp"

inline std::string expectedUsageListing() {
    std::string listing = "== Supported Emoji ==\n";
    for (const auto& row : codemap::emojiCodeMap) {
        listing.append(row.key).append(" ").append(row.value).append("\n");
    }
    return listing;
}

inline std::string expectedCompletionList() {
    std::string list;
    for (const auto& row : codemap::emojiCodeMap) {
        list.append(row.key.substr(1, row.key.size() - 2)).append(" ");
    }
    return list;
}
