// Runs emojicat's conversion on arbitrary bytes cut into arbitrary chunks and
// checks that the output is the same for every cut and equals a plain model
// of the rules. The first byte picks the direction (its lowest bit), whether
// the cuts are pauses (the next bit) and the way the rest is cut.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codemap/known_emoji.hpp"
#include "emojicat/converter.hpp"

namespace {

using emojicat::Converter;
using emojicat::Direction;
using emojicat::Output;
using emojicat::TextEnd;

constexpr std::string_view variationSelector = "\xEF\xB8\x8F";

const std::map<std::string, std::string, std::less<>> valueOfCode = [] {
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& row : codemap::knownEmojiRows) values.emplace(row.key, row.value);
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
    for (const auto& row : codemap::knownEmojiRows) {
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

struct Point {
    std::int32_t value;  // -1: a byte that is not valid UTF-8
    std::size_t at;
    std::size_t size;
};

std::vector<Point> pointsOf(std::string_view text) {
    std::vector<Point> points;
    for (std::size_t at = 0; at < text.size();) {
        utf8proc_int32_t value = 0;
        const utf8proc_ssize_t size =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                             static_cast<utf8proc_ssize_t>(text.size() - at), &value);
        if (size <= 0) {
            points.push_back({-1, at, 1});
            ++at;
        } else {
            points.push_back({value, at, static_cast<std::size_t>(size)});
            at += static_cast<std::size_t>(size);
        }
    }
    return points;
}

// Where the grapheme clusters of the text start, and its end; a byte that
// is not valid UTF-8 stands alone.
std::vector<std::size_t> clusterStarts(std::string_view text) {
    const std::vector<Point> points = pointsOf(text);
    std::vector<std::size_t> starts;
    std::int32_t state = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool breaks =
            i == 0 || points[i - 1].value < 0 || points[i].value < 0 ||
            utf8proc_grapheme_break_stateful(points[i - 1].value, points[i].value, &state);
        if (breaks) {
            starts.push_back(points[i].at);
            if (i > 0 && (points[i - 1].value < 0 || points[i].value < 0)) state = 0;
        }
    }
    starts.push_back(text.size());
    return starts;
}

// The code of a cluster that is an emoji: with at most one U+FE0F after
// each of its code points left out (but a joiner and the first regional
// indicator of a pair), a known value; one code point that is text by
// default needs its U+FE0F.
const std::string* codeOfCluster(std::string_view cluster) {
    std::string without;
    bool selectorAllowed = false;
    bool selectors = false;
    std::size_t count = 0;
    std::int32_t only = 0;
    std::size_t regionalRun = 0;
    for (const Point& point : pointsOf(cluster)) {
        if (point.value == 0xFE0F && selectorAllowed) {
            selectorAllowed = false;
            selectors = true;
            continue;
        }
        without.append(cluster.substr(point.at, point.size));
        // Not after a joiner or the first regional indicator of a pair, where
        // it ends the cluster.
        const bool regional = point.value >= 0x1F1E6 && point.value <= 0x1F1FF;
        regionalRun = regional ? regionalRun + 1 : 0;
        selectorAllowed =
            point.value >= 0 && point.value != 0x200D && !(regional && regionalRun % 2 == 1);
        ++count;
        only = point.value;
    }
    const auto found = codeOfBareValue.find(without);
    if (found == codeOfBareValue.end()) return nullptr;
    if (count == 1 && !codemap::hasEmojiPresentation(static_cast<char32_t>(only)) && !selectors)
        return nullptr;
    return &found->second;
}

// Each cluster that is an emoji becomes its code; any other stays. Where a
// pause falls inside a cluster, right after a U+FE0F that ends an emoji,
// that emoji is converted and the rest of the cluster stays.
std::string modelToCodes(std::string_view text, const std::vector<std::size_t>& pauses) {
    const std::vector<std::size_t> starts = clusterStarts(text);
    std::string out;
    std::size_t pause = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::size_t start = starts[i];
        const std::size_t end = starts[i + 1];
        while (pause < pauses.size() && pauses[pause] <= start) ++pause;
        const std::string* code = nullptr;
        std::size_t upTo = end;
        for (std::size_t p = pause; p < pauses.size() && pauses[p] < end && code == nullptr; ++p) {
            const std::string_view before = text.substr(start, pauses[p] - start);
            if (!before.ends_with(variationSelector)) continue;
            code = codeOfCluster(before);
            if (code != nullptr) upTo = pauses[p];
        }
        if (code == nullptr) code = codeOfCluster(text.substr(start, end - start));
        if (code == nullptr) {
            out.append(text.substr(start, end - start));
        } else {
            out.append(*code).append(text.substr(upTo, end - upTo));
        }
    }
    return out;
}

struct Converted {
    std::string out;
    std::vector<std::size_t> cuts;
};

Converted convertPieces(Direction direction, std::string_view text, std::uint32_t cuts,
                        TextEnd cutEnd) {
    Converter converter{direction};
    Converted result;
    std::string pending;
    std::size_t fed = 0;
    const auto convert = [&](TextEnd end) {
        std::vector<char> room(Output::roomFor(pending.size()));
        std::vector<iovec> parts(Output::piecesFor(pending.size()));
        Output out{room, parts};
        const std::size_t consumed = converter.convert(pending, end, out);
        if (pending.size() - consumed > emojicat::maxHeldBack) std::abort();
        for (const iovec& part : out.pieces()) {
            result.out.append(static_cast<const char*>(part.iov_base), part.iov_len);
        }
        pending.erase(0, consumed);
    };
    while (!text.empty()) {
        std::size_t size = text.size();
        if (cuts != 0) {
            cuts = cuts * 1103515245U + 12345U;
            size = std::min<std::size_t>(size, (cuts >> 16) % (2 * emojicat::maxHeldBack + 2));
        }
        pending.append(text.substr(0, size));
        text.remove_prefix(size);
        fed += size;
        if (!text.empty()) result.cuts.push_back(fed);
        convert(cutEnd);
    }
    convert(TextEnd::last);
    if (!pending.empty()) std::abort();
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Direction direction = (data[0] & 1U) != 0 ? Direction::toCodes : Direction::toEmoji;
    const TextEnd cutEnd = (data[0] & 2U) != 0 ? TextEnd::pause : TextEnd::more;
    const std::string_view text{reinterpret_cast<const char*>(data) + 1, size - 1};

    const Converted whole = convertPieces(direction, text, 0, TextEnd::more);
    const Converted cut = convertPieces(direction, text, data[0] | 1U, cutEnd);
    if (direction == Direction::toEmoji) {
        if (whole.out != modelToEmoji(text) || cut.out != whole.out) std::abort();
    } else {
        if (whole.out != modelToCodes(text, {})) std::abort();
        const std::vector<std::size_t> none;
        if (cut.out != modelToCodes(text, cutEnd == TextEnd::pause ? cut.cuts : none)) std::abort();
    }
    return 0;
}
