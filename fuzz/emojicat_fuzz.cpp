// Runs emojicat's conversion on arbitrary bytes cut into arbitrary chunks and
// checks that the output is the same for every cut, equals a plain model of
// the rules, and is the same when the text after a line feed is converted
// on its own. The first byte picks the direction (its lowest bit) and the
// way the rest is cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codemap/emoji_code_map.hpp"
#include "emojicat/converter.hpp"

namespace {

using emojicat::Converter;
using emojicat::Direction;

constexpr std::string_view variationSelector = "\xEF\xB8\x8F";

const std::map<std::string, std::string, std::less<>> valueOfCode = [] {
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& row : codemap::emojiCodeMap) values.emplace(row.key, row.value);
    return values;
}();

std::string bare(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size();) {
        if (value.substr(i).starts_with(variationSelector)) {
            i += variationSelector.size();
        } else {
            text += value[i++];
        }
    }
    return text;
}

// Each value without its U+FE0F, to the code of the first name that has it.
const std::map<std::string, std::string, std::less<>> codeOfBareValue = [] {
    std::map<std::string, std::string, std::less<>> codes;
    for (const auto& row : codemap::emojiCodeMap) {
        if (!row.value.empty()) codes.emplace(bare(row.value), row.key);
    }
    return codes;
}();

// A colon opens a code that the next colon closes; if the two do not make
// a code, the second colon may open the next one.
std::string modelToEmoji(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ':') {
            out += text[i++];
            continue;
        }
        const std::size_t close = text.find(':', i + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const std::string_view key = text.substr(i, close + 1 - i);
        const auto row = valueOfCode.find(key);
        if (row == valueOfCode.end()) {
            out.append(text.substr(i, close - i));
            i = close;
        } else {
            out.append(row->second.empty() ? std::string{key} : row->second);
            i = close + 1;
        }
    }
    return out;
}

std::size_t sequenceSize(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// At each position the longest value whose code points match, each one
// optionally followed by one U+FE0F, which the match then takes.
std::string modelToCodes(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::string value;
        std::size_t at = i;
        std::size_t matched = 0;
        const std::string* code = nullptr;
        for (int points = 0; points < 8 && at < text.size(); ++points) {
            const std::size_t size = sequenceSize(static_cast<unsigned char>(text[at]));
            if (at + size > text.size()) break;
            value.append(text.substr(at, size));
            at += size;
            if (text.substr(at).starts_with(variationSelector)) at += variationSelector.size();
            if (const auto found = codeOfBareValue.find(value); found != codeOfBareValue.end()) {
                matched = at - i;
                code = &found->second;
            }
        }
        if (code == nullptr) {
            out += text[i++];
        } else {
            out += *code;
            i += matched;
        }
    }
    return out;
}

std::string convertPieces(Direction direction, std::string_view text, std::uint32_t cuts) {
    Converter converter{direction};
    std::string all;
    std::vector<char> out;
    while (true) {
        std::size_t size = text.size();
        if (cuts != 0) {
            cuts = cuts * 1103515245U + 12345U;
            size = std::min<std::size_t>(size, (cuts >> 16) % (2 * emojicat::maxHeldBack + 2));
        }
        out.resize(Converter::outputBound(size));
        all.append(out.data(), converter.feed(text.substr(0, size), out));
        text.remove_prefix(size);
        if (text.empty()) break;
    }
    out.resize(Converter::outputBound(0));
    all.append(out.data(), converter.finish(out));
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Direction direction = (data[0] & 1U) != 0 ? Direction::toCodes : Direction::toEmoji;
    const std::string_view text{reinterpret_cast<const char*>(data) + 1, size - 1};

    const std::string whole = convertPieces(direction, text, 0);
    const std::string cut = convertPieces(direction, text, data[0] | 1U);
    const std::string model =
        direction == Direction::toEmoji ? modelToEmoji(text) : modelToCodes(text);
    if (whole != model || cut != whole) std::abort();

    // Text after a line feed converts the same whatever came before it: the
    // command converts the lines of a large file on several threads.
    std::size_t lineEnd = text.find('\n', text.size() / 2);
    if (lineEnd == std::string_view::npos) lineEnd = text.rfind('\n');
    if (lineEnd != std::string_view::npos) {
        const std::string_view lines = text.substr(0, lineEnd + 1);
        const std::string_view rest = text.substr(lineEnd + 1);
        if (convertPieces(direction, lines, 0) + convertPieces(direction, rest, 0) != whole) {
            std::abort();
        }
    }
    return 0;
}
