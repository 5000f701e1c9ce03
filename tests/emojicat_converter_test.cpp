// emojicat's conversion in-process: the rules in both directions, however
// the input is cut into chunks, and every row of the table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "codemap/emoji_code_map.hpp"
#include "emojicat/converter.hpp"

namespace {

using emojicat::Converter;
using emojicat::Direction;
using emojicat::Output;
using emojicat::TextEnd;

// Converts the pieces as they come, each joined to what the last conversion
// held back, then ends the text. A cut is a pause or not as `cuts` says.
std::string convertPieces(Direction direction, const std::vector<std::string_view>& pieces,
                          TextEnd cuts = TextEnd::more) {
    Converter converter{direction};
    std::string pending;
    std::string all;
    const auto convert = [&](TextEnd end) {
        std::vector<char> room(Output::roomFor(pending.size()));
        std::vector<iovec> parts(Output::piecesFor(pending.size()));
        Output out{room, parts};
        const std::size_t consumed = converter.convert(pending, end, out);
        for (const iovec& part : out.pieces()) {
            all.append(static_cast<const char*>(part.iov_base), part.iov_len);
        }
        EXPECT_LE(pending.size() - consumed, emojicat::maxHeldBack);
        pending.erase(0, consumed);
    };
    for (const std::string_view piece : pieces) {
        pending.append(piece);
        convert(cuts);
    }
    convert(TextEnd::last);
    EXPECT_EQ(pending, "");
    return all;
}

std::string convert(Direction direction, std::string_view text) {
    return convertPieces(direction, {text});
}

std::string withoutVariationSelectors(std::string_view text) {
    std::string bare;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "\uFE0F") {
            i += 2;
        } else {
            bare += text[i];
        }
    }
    return bare;
}

struct Case {
    std::string in;
    std::string out;
};

const std::vector<Case> toEmojiCases = {
    {"", ""},
    {":smile:", "\U0001F604"},
    {"x:smile:y", "x\U0001F604y"},
    {":smile::tada:", "\U0001F604\U0001F389"},
    {"::smile::", ":\U0001F604:"},
    {"::", "::"},
    {":::", ":::"},
    {":", ":"},
    {":\n:\n", ":\n:\n"},
    {":+1: :-1:", "\U0001F44D \U0001F44E"},
    {":+1:-1:", "\U0001F44D-1:"},
    {":foo:smile:", ":foo\U0001F604"},
    {"12:30:45 :smile:", "12:30:45 \U0001F604"},
    {"at 10:15, :x:", "at 10:15, \u274C"},
    {":SMILE: :Smile:", ":SMILE: :Smile:"},
    {":smile :smile", ":smile :smile"},
    {"smile: : smile:", "smile: : smile:"},
    {":smi le:", ":smi le:"},
    {":octocat:", ":octocat:"},
    {":octocat:smile:", ":octocat:smile:"},
    {":rage1::rage:", ":rage1:\U0001F621"},
    {":hash:", "#\uFE0F\u20E3"},
    {":south_georgia_south_sandwich_islands:", "\U0001F1EC\U0001F1F8"},
    {":" + std::string(37, 'a') + ":smile:", ":" + std::string(37, 'a') + "\U0001F604"},
    {std::string("\0:smile:\0", 9), std::string("\0\U0001F604\0", 6)},
    {"\xFF:smile:\xC3", "\xFF\U0001F604\xC3"},
    {"\r\n:tada:\r\n", "\r\n\U0001F389\r\n"},
    {"\U0001F604 :smile:", "\U0001F604 \U0001F604"},
};

const std::vector<Case> toCodesCases = {
    {"", ""},
    {"\U0001F604", ":smile:"},
    {"a\U0001F604b\U0001F389", "a:smile:b:tada:"},
    {"\U0001F44D", ":+1:"},
    // A skin tone makes another emoji than the one without it: the cluster stays.
    {"\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD"},
    {"\U0001F468\u200D\U0001F469\u200D\U0001F467", ":family_man_woman_girl:"},
    // No row holds these: each is one grapheme cluster, which stays whole.
    {"\U0001F468\u200D\U0001F469\u200D\U0001F466", "\U0001F468\u200D\U0001F469\u200D\U0001F466"},
    {"\U0001F466\u200D\U0001F466", "\U0001F466\u200D\U0001F466"},
    {"\U0001F46A", ":family:"},
    {"\u00A9\uFE0F \u00A9\uFE0F\uFE0F", ":copyright: \u00A9\uFE0F\uFE0F"},
    {"#\uFE0F\u20E3 #\u20E3 # #\uFE0F 1\u20E3", ":hash: :hash: # #\uFE0F :one:"},
    {"12:30:45 \U0001F389", "12:30:45 :tada:"},
    {"\U0001F3F3\uFE0F\u200D\U0001F308 \U0001F3F3\u200D\U0001F308",
     ":rainbow_flag: :rainbow_flag:"},
    {"\U0001F3F3\uFE0F\u200D x", "\U0001F3F3\uFE0F\u200D x"},
    {"\U0001F1EC\U0001F1E7\U0001F1FA\U0001F1F8", ":gb::us:"},
    {"\U0001F1EC", "\U0001F1EC"},
    {"\u26F9\u200D\u2640", ":basketball_woman:"},
    {"\u26F9\uFE0F", ":basketball_man:"},
    {"\U0001F6B4\u200D\u2640\uFE0F", ":biking_woman:"},
    {"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F469", ":couplekiss_woman_woman:"},
    {"\uFE0F\U0001F604", "\uFE0F:smile:"},
    {"\xF0\x9F\x98", "\xF0\x9F\x98"},
    {"\xF0\x9F\x98x\xF0\x9F\x98\x84", "\xF0\x9F\x98x:smile:"},
    {"\x84\U0001F604\xFF", "\x84:smile:\xFF"},
    {std::string("\0\U0001F604\0", 6), std::string("\0:smile:\0", 9)},
    {"caf\u00E9 \u00AE", "caf\u00E9 :registered:"},
    {":smile: \r\n", ":smile: \r\n"},
};

void expectEveryCut(Direction direction, const Case& c) {
    EXPECT_EQ(convert(direction, c.in), c.out) << c.in;
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
        const std::string_view in = c.in;
        EXPECT_EQ(convertPieces(direction, {in.substr(0, cut), in.substr(cut)}), c.out)
            << c.in << " cut at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.in.size(); ++i)
        bytes.push_back(std::string_view{c.in}.substr(i, 1));
    EXPECT_EQ(convertPieces(direction, bytes), c.out) << c.in << " byte by byte";
}

TEST(EmojicatConverterTest, CodesBecomeEmojiWhereverTheInputIsCut) {
    for (const Case& c : toEmojiCases) expectEveryCut(Direction::toEmoji, c);
}

TEST(EmojicatConverterTest, EmojiBecomeCodesWhereverTheInputIsCut) {
    for (const Case& c : toCodesCases) expectEveryCut(Direction::toCodes, c);
}

// Nothing is held back past a line end, so a line shows as soon as it is fed.
TEST(EmojicatConverterTest, AFedLineComesOutWhole) {
    const auto expectWhole = [](Direction direction, const Case& c) {
        Converter converter{direction};
        const std::string line = c.in + "\n";
        std::vector<char> room(Output::roomFor(line.size()));
        std::vector<iovec> parts(Output::piecesFor(line.size()));
        Output out{room, parts};
        EXPECT_EQ(converter.convert(line, TextEnd::more, out), line.size()) << c.in;
        std::string got;
        for (const iovec& part : out.pieces()) {
            got.append(static_cast<const char*>(part.iov_base), part.iov_len);
        }
        EXPECT_EQ(got, c.out + "\n") << c.in;
    };
    for (const Case& c : toEmojiCases) expectWhole(Direction::toEmoji, c);
    for (const Case& c : toCodesCases) expectWhole(Direction::toCodes, c);
}

TEST(EmojicatConverterTest, AChunkOfTheWorstGrowthFitsTheBound) {
    std::string worst;
    for (int i = 0; i < 1000; ++i) worst += "\u26C8";  // :cloud_with_lightning_and_rain:
    const std::string codes = convert(Direction::toCodes, worst);
    EXPECT_EQ(codes.size(), 1000 * std::string_view{":cloud_with_lightning_and_rain:"}.size());
    EXPECT_LE(codes.size(), Output::roomFor(worst.size()));
}

TEST(EmojicatConverterTest, EveryRowConvertsBothWays) {
    std::map<std::string, std::string> firstCode;  // rows come sorted by name
    for (const auto& row : codemap::emojiCodeMap) firstCode.emplace(row.value, row.key);
    ASSERT_EQ(firstCode.size(), 1433U);
    ASSERT_EQ(codemap::emojiCodeMap.size(), 1508U);

    for (const auto& row : codemap::emojiCodeMap) {
        const std::string key{row.key};
        const std::string value{row.value};
        EXPECT_EQ(convert(Direction::toEmoji, key), value.empty() ? key : value) << key;
        EXPECT_EQ(convert(Direction::toEmoji, "a" + key + "b"),
                  "a" + (value.empty() ? key : value) + "b");
        if (value.empty()) continue;
        const std::string& code = firstCode.at(value);
        EXPECT_EQ(convert(Direction::toCodes, value), code) << key;
        EXPECT_EQ(convert(Direction::toCodes, withoutVariationSelectors(value)), code) << key;
        EXPECT_EQ(convert(Direction::toCodes, "x" + value + "x"), "x" + code + "x") << key;
        EXPECT_EQ(convert(Direction::toEmoji, convert(Direction::toCodes, value)), value) << key;
    }
}

TEST(EmojicatConverterTest, AllValuesTogetherRoundTrip) {
    std::string text;
    for (const auto& row : codemap::emojiCodeMap) {
        if (!row.value.empty()) text.append(row.value).append(" ");
    }
    const std::string codes = convert(Direction::toCodes, text);
    EXPECT_EQ(convert(Direction::toEmoji, codes), text);
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < codes.size(); i += 7)
        pieces.push_back(std::string_view{codes}.substr(i, 7));
    EXPECT_EQ(convertPieces(Direction::toEmoji, pieces), text);
}

}  // namespace
