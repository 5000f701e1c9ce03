// Finding and ranking emoji for the words of a query. MIT licence: see LICENSE.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emojifind/catalog.hpp"
#include "emojifind/fold.hpp"

namespace emojifind {

struct Query {
    std::vector<std::string> words;      // folded
    std::string joined;                  // the folded words without separators
    std::string code;                    // as a short code: "ok" for ":ok:" and "OK"
    std::string spelledCode;             // with its separators as "_": "ice_cream" for "ice cream"
    std::vector<std::uint32_t> emoji;    // the entries of WORDs that are emoji
};

[[nodiscard]] Query parseQuery(std::span<const std::string_view> words, Folder& folder);

// How often and how lately an emoji was picked: later picks have a higher last.
struct Picks {
    std::uint32_t count = 0;
    std::uint32_t last = 0;
};

struct Match {
    std::uint32_t entry;
    std::uint8_t language;  // the language that matched: 0 is the most wanted
};

// The emoji that match every word of the query, best first. picks holds one
// element per entry, or none.
[[nodiscard]] std::vector<Match> search(const Catalog& catalog, const Query& query,
                                        std::span<const Picks> picks);

// Every emoji: the picked ones first, then in Unicode's emoji order.
[[nodiscard]] std::vector<Match> listAll(const Catalog& catalog, std::span<const Picks> picks);

// Code points U+1F3FB to U+1F3FF left out.
[[nodiscard]] std::string withoutSkinTones(std::string_view emoji);

}  // namespace emojifind
