// MIT licence: see LICENSE.
#include "emoji/emoji_driver.hpp"

#include <array>
#include <optional>

#include "codemap/emoji_code_map.hpp"

namespace driver {
namespace {

constexpr std::string_view usageSuffix = "-help";
constexpr std::string_view approxOption = "-a";
constexpr std::string_view completionOption = "-completion-list";

// Every piece is made of table text and a separator, so it always fits.
constexpr std::size_t maxPieceSize = codemap::maxKeySize + codemap::maxValueSize + 2;

using KeyBuffer = std::array<char, codemap::maxKeySize>;

// Forms one piece and hands it over in one call, so that it reaches the
// output in one write.
template <typename... Parts>
void writePiece(OutputSink& out, const Parts&... parts) {
    std::array<char, maxPieceSize> piece;
    std::size_t size = 0;
    ((size += std::string_view{parts}.copy(piece.data() + size, piece.size() - size)), ...);
    out.write({piece.data(), size});
}

std::string_view bareName(std::string_view key) {
    while (key.starts_with(':')) {
        key.remove_prefix(1);
    }
    while (key.ends_with(':')) {
        key.remove_suffix(1);
    }
    return key;
}

bool wantsUsage(std::span<const char* const> args) {
    return args.empty() || std::string_view{args.front()}.ends_with(usageSuffix);
}

void showUsage(const codemap::EmojiCodeMap& allEmoji, OutputSink& out) {
    out.write("== Supported Emoji ==\n");
    for (const codemap::EmojiRow& row : allEmoji) {
        writePiece(out, row.key, " ", row.value, "\n");
    }
}

void writeCompletionList(const codemap::EmojiCodeMap& allEmoji, OutputSink& out) {
    for (const codemap::EmojiRow& row : allEmoji) {
        writePiece(out, bareName(row.key), " ");
    }
}

// The query itself when a colon ends it on either side, else the query
// between two colons, formed in the caller's buffer. A key that would not
// fit there is longer than every row's key: there is none to look up.
std::optional<std::string_view> lookupKey(std::string_view query, KeyBuffer& buffer) {
    if (query.starts_with(':') || query.ends_with(':')) {
        return query;
    }
    if (query.size() > buffer.size() - 2) {
        return std::nullopt;
    }
    buffer[0] = ':';
    query.copy(buffer.data() + 1, query.size());
    buffer[query.size() + 1] = ':';
    return std::string_view{buffer.data(), query.size() + 2};
}

std::optional<std::string_view> findExact(const codemap::EmojiCodeMap& allEmoji,
                                          std::string_view query) {
    KeyBuffer buffer;
    const std::optional<std::string_view> key = lookupKey(query, buffer);
    return key ? allEmoji.find(*key) : std::nullopt;
}

std::optional<std::string_view> findApprox(const codemap::EmojiCodeMap& allEmoji,
                                           std::string_view query) {
    for (const codemap::EmojiRow& row : allEmoji) {
        if (row.key.find(query) != std::string_view::npos) {
            return row.value;
        }
    }
    return std::nullopt;
}

void writeResult(std::string_view value, OutputSink& out) {
    writePiece(out, value, "\n");
}

}  // namespace

int runEmoji(std::span<const char* const> args, OutputSink& out) {
    if (wantsUsage(args)) {
        showUsage(codemap::emojiCodeMap, out);
        return exitFound;
    }
    const codemap::EmojiCodeMap& allEmoji = codemap::emojiCodeMap;

    bool getApprox = false;
    std::string_view query;
    for (const std::string_view arg : args) {
        if (arg == approxOption) {
            getApprox = true;
        } else if (arg == completionOption) {
            writeCompletionList(allEmoji, out);
        } else {
            query = arg;
        }
    }

    if (const auto value = findExact(allEmoji, query)) {
        writeResult(*value, out);
        return exitFound;
    }
    if (getApprox) {
        if (const auto value = findApprox(allEmoji, query)) {
            writeResult(*value, out);
            return exitFound;
        }
    }
    return exitNotFound;
}

}  // namespace driver
