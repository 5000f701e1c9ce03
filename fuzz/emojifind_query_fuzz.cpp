// Searches the English catalog for arbitrary words: the input split at NUL
// bytes, as a shell would pass them. Every match must be an emoji of the
// catalog, listed once, and the same words must give the same matches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "emojifind/catalog.hpp"
#include "emojifind/search.hpp"

namespace {

using namespace emojifind;

const Catalog& english() {
    static Folder folder;
    static const std::vector<std::string> languages;
    static const Catalog catalog{languages, "/nonexistent", folder};
    return catalog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        words.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    Folder folder;
    const std::vector<Match> matches = search(english(), parseQuery(words, folder), {});
    std::set<std::uint32_t> seen;
    for (const Match& match : matches) {
        if (match.entry >= Catalog::size() || match.language >= english().sideCount() ||
            !seen.insert(match.entry).second)
            std::abort();
    }
    Folder again;
    if (search(english(), parseQuery(words, again), {}).size() != matches.size()) std::abort();
    return 0;
}
