// Reads a damaged cached catalog: a real one, cut short and with bytes
// changed as the input says, must either be refused or be searched and
// listed without reading out of bounds. The input: four bytes of the length
// to keep, then edits of five bytes each, an offset and the new byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emojifind/catalog.hpp"
#include "emojifind/search.hpp"

namespace {

using namespace emojifind;

const std::string& validBytes() {
    static const std::string bytes = [] {
        Folder folder;
        const std::vector<std::string> languages;
        return Catalog{languages, "/nonexistent", folder}.serialize();
    }();
    return bytes;
}

std::uint32_t readNumber(const std::uint8_t* data) {
    std::uint32_t number = 0;
    std::memcpy(&number, data, sizeof number);
    return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& valid = validBytes();
    if (size < 4) return 0;
    std::string bytes = valid.substr(0, readNumber(data) % (valid.size() + 1));
    for (std::size_t at = 4; at + 5 <= size && !bytes.empty(); at += 5) {
        bytes[readNumber(data + at) % bytes.size()] = static_cast<char>(data[at + 4]);
    }
    // Aligned as a mapped file is, and no longer than the bytes, so that
    // the address sanitizer sees a read past them.
    const auto copy = std::shared_ptr<std::uint64_t[]>(new std::uint64_t[bytes.size() / 8 + 1]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    const std::optional<Catalog> catalog =
        Catalog::deserialize({reinterpret_cast<const char*>(copy.get()), bytes.size()}, copy);
    if (!catalog) return 0;
    Folder folder;
    const std::vector<std::string_view> words{"heart", "face"};
    for (const Match& match : search(*catalog, parseQuery(words, folder), {})) {
        [[maybe_unused]] const std::string_view name = catalog->name(match.entry, match.language);
    }
    for (const Match& match : listAll(*catalog, {})) {
        [[maybe_unused]] const std::string_view name = catalog->name(match.entry, 0);
    }
    return 0;
}
