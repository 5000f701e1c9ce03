// emojicat's conversion in-process: the rules in both directions, however
// the input is cut into chunks, and every known row.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "codemap/known_emoji.hpp"
#include "emojicat/converter.hpp"
#include "emojicat/scan.hpp"
#include "utf8.hpp"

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
    // Today's codes, written fully qualified.
    {":test_tube: :star_struck: :melting_face:", "\U0001F9EA \U0001F929 \U0001FAE0"},
    {":label: :zap: :copyright:", "\U0001F3F7\uFE0F \u26A1 \u00A9\uFE0F"},
    {":running_woman:", "\U0001F3C3\u200D\u2640\uFE0F"},
    // Names that gemoji points at another emoji keep the one that emoji gives.
    {":beetle: :email:", "\U0001F41E \u2709\uFE0F"},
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
    {"\U0001F97A \U0001FA79 \U0001F973", ":pleading_face: :adhesive_bandage: :partying_face:"},
    // A skin tone makes another emoji than the one without it: the cluster stays.
    {"\U0001F44D\U0001F3FC", "\U0001F44D\U0001F3FC"},
    {"\U0001F469\U0001F3FD\u200D\U0001F4BB", "\U0001F469\U0001F3FD\u200D\U0001F4BB"},
    {"\U0001F64B\U0001F3FD\u200D\u2642\uFE0F", "\U0001F64B\U0001F3FD\u200D\u2642\uFE0F"},
    {"\U0001F469\u200D\U0001F4BB", ":woman_technologist:"},
    {"\U0001F3F4\u200D\u2620\uFE0F \U0001F3F4\u200D\u2620", ":pirate_flag: :pirate_flag:"},
    // A modifier, or any code point that begins no emoji, alone or after text.
    {"\U0001F3FB x\U0001F3FB \U0001F3FB\U0001F3FF", "\U0001F3FB x\U0001F3FB \U0001F3FB\U0001F3FF"},
    {"\u200D\U0001F389", "\u200D:tada:"},
    {"\U0001F468\u200D\U0001F469\u200D\U0001F467", ":family_man_woman_girl:"},
    // No row holds these: each is one grapheme cluster, which stays whole.
    {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F431",
     "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F431"},
    {"\U0001F466\u200D\U0001F466", "\U0001F466\u200D\U0001F466"},
    {"\U0001F46A", ":family:"},
    // Text by default: an emoji only with U+FE0F.
    {"Copyright \u00A9 2026 Foo\u2122 Inc. \u00AE \u203C \u2194 \u25B6 \u263A",
     "Copyright \u00A9 2026 Foo\u2122 Inc. \u00AE \u203C \u2194 \u25B6 \u263A"},
    {"I \u2764 NY, I \u2764\uFE0F NY", "I \u2764 NY, I :heart: NY"},
    {"\u00A9\uFE0F \u2122\uFE0F \u00A9\uFE0F\uFE0F", ":copyright: :tm: \u00A9\uFE0F\uFE0F"},
    {"\u26F9 \u26F9\uFE0F", "\u26F9 :basketball_man:"},
    // Emoji by default, with or without a U+FE0F.
    {"\u26A1 \u26A1\uFE0F \U0001F389\uFE0F", ":zap: :zap: :tada:"},
    // Keycaps, in every qualification; a digit, # or * before another emoji stays.
    {"#\uFE0F\u20E3 #\u20E3 # #\uFE0F 1\u20E3 *\u20E3", ":hash: :hash: # #\uFE0F :one: :asterisk:"},
    {"1\U0001F389 #\U0001F389 *\U0001F389 9\u2764\uFE0F", "1:tada: #:tada: *:tada: 9:heart:"},
    {"1\u0301 e\u0301", "1\u0301 e\u0301"},
    {"12:30:45 \U0001F389", "12:30:45 :tada:"},
    {"\U0001F3F3\uFE0F\u200D\U0001F308 \U0001F3F3\u200D\U0001F308",
     ":rainbow_flag: :rainbow_flag:"},
    {"\U0001F3F3\uFE0F\u200D x", "\U0001F3F3\uFE0F\u200D x"},
    // Flags pair their regional indicators from the left.
    {"\U0001F1EC\U0001F1E7\U0001F1FA\U0001F1F8", ":gb::us:"},
    {"\U0001F1E6\U0001F1E6\U0001F1FA\U0001F1F8", "\U0001F1E6\U0001F1E6:us:"},
    {"\U0001F1EC\U0001F1E7\U0001F1FA", ":gb:\U0001F1FA"},
    {"\U0001F1EC", "\U0001F1EC"},
    {"\U0001F1EB\U0001F1F7\uFE0F \U0001F1EC\U0001F1E7\uFE0F\U0001F1FA\U0001F1F8", ":fr: :gb::us:"},
    {"\u26F9\u200D\u2640", ":basketball_woman:"},
    {"\U0001F6B4\u200D\u2640\uFE0F", ":biking_woman:"},
    {"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F469", ":couplekiss_woman_woman:"},
    {"\uFE0F\U0001F604", "\uFE0F:smile:"},
    // A U+FE0F after a joiner or between regional indicators cuts the cluster.
    {"\U0001F468\u200D\uFE0F\U0001F467", "\U0001F468\u200D\uFE0F:girl:"},
    {"\U0001F1EC\uFE0F\U0001F1E7", "\U0001F1EC\uFE0F\U0001F1E7"},
    {"\xF0\x9F\x98", "\xF0\x9F\x98"},
    {"\xF0\x9F\x98x\xF0\x9F\x98\x84", "\xF0\x9F\x98x:smile:"},
    {"\x84\U0001F604\xFF", "\x84:smile:\xFF"},
    {"\xF0\x9F\x98\U0001F604", "\xF0\x9F\x98:smile:"},
    {std::string("\0\U0001F604\0", 6), std::string("\0:smile:\0", 9)},
    {"caf\u00E9 \u00AE", "caf\u00E9 \u00AE"},
    {":smile: \r\n", ":smile: \r\n"},
};

// Cut in two at every byte, with the cut a pause or not, and byte by byte:
// the output is the same, but where a pause follows a U+FE0F.
void expectEveryCut(Direction direction, const Case& c) {
    EXPECT_EQ(convert(direction, c.in), c.out) << c.in;
    const std::string_view in = c.in;
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        const std::vector<std::string_view> pieces = {in.substr(0, cut), in.substr(cut)};
        EXPECT_EQ(convertPieces(direction, pieces), c.out) << c.in << " cut at " << cut;
        if (!in.substr(0, cut).ends_with("\uFE0F")) {
            EXPECT_EQ(convertPieces(direction, pieces, TextEnd::pause), c.out)
                << c.in << " paused at " << cut;
        }
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(in.substr(i, 1));
    EXPECT_EQ(convertPieces(direction, bytes), c.out) << c.in << " byte by byte";
}

TEST(EmojicatConverterTest, CodesBecomeEmojiWhereverTheInputIsCut) {
    for (const Case& c : toEmojiCases) expectEveryCut(Direction::toEmoji, c);
}

TEST(EmojicatConverterTest, EmojiBecomeCodesWhereverTheInputIsCut) {
    for (const Case& c : toCodesCases) expectEveryCut(Direction::toCodes, c);
}

// The output of one conversion, and how much of the text it took.
std::pair<std::string, std::size_t> convertOnce(Direction direction, std::string_view text,
                                                TextEnd end) {
    Converter converter{direction};
    std::vector<char> room(Output::roomFor(text.size()));
    std::vector<iovec> parts(Output::piecesFor(text.size()));
    Output out{room, parts};
    const std::size_t consumed = converter.convert(text, end, out);
    std::string got;
    for (const iovec& part : out.pieces()) {
        got.append(static_cast<const char*>(part.iov_base), part.iov_len);
    }
    return {got, consumed};
}

// Nothing is held back past a line end, so a line shows as soon as it is fed.
TEST(EmojicatConverterTest, AFedLineComesOutWhole) {
    const auto expectWhole = [](Direction direction, const Case& c) {
        const std::string line = c.in + "\n";
        EXPECT_EQ(convertOnce(direction, line, TextEnd::more),
                  std::make_pair(c.out + "\n", line.size()))
            << c.in;
    };
    for (const Case& c : toEmojiCases) expectWhole(Direction::toEmoji, c);
    for (const Case& c : toCodesCases) expectWhole(Direction::toCodes, c);
}

// At the end of what has come so far, what may still grow into an emoji
// waits, but an emoji with its U+FE0F is complete where the input pauses.
TEST(EmojicatConverterTest, TheEndOfTheInputHoldsBackOnlyWhatMayGrow) {
    struct Held {
        std::string in;
        TextEnd end;
        std::string out;  // what comes out at once; the rest waits
    };
    const std::vector<Held> cases = {
        {"I \u2764\uFE0F", TextEnd::pause, "I :heart:"},
        {"I \u2764\uFE0F", TextEnd::more, "I "},
        {"I \u2764", TextEnd::pause, "I "},
        {"ok \u26A1\uFE0F", TextEnd::pause, "ok :zap:"},
        {"\U0001F3F3\uFE0F", TextEnd::pause, ":white_flag:"},
        {"\U0001F44D", TextEnd::pause, ""},
        {"\U0001F469\u200D", TextEnd::pause, ""},
        {"1", TextEnd::pause, ""},
        {"1\uFE0F", TextEnd::pause, ""},
        {"x\xF0\x9F", TextEnd::pause, "x"},
        // No later input makes an emoji of these.
        {"\U0001F44D\U0001F3FC", TextEnd::pause, "\U0001F44D\U0001F3FC"},
        {"\U0001F44D\U0001F3FC", TextEnd::more, "\U0001F44D\U0001F3FC"},
        {"caf\u00E9", TextEnd::more, "caf\u00E9"},
        {"x\U0001F3FB", TextEnd::more, "x\U0001F3FB"},
    };
    for (const Held& c : cases) {
        EXPECT_EQ(convertOnce(Direction::toCodes, c.in, c.end).first, c.out) << c.in;
    }
    // The rest of a cluster that went out stays as it is.
    EXPECT_EQ(convertPieces(Direction::toCodes, {"\U0001F44D\U0001F3FC", "\u200D\U0001F4BB x"}),
              "\U0001F44D\U0001F3FC\u200D\U0001F4BB x");
    EXPECT_EQ(
        convertPieces(Direction::toCodes, {"I \u2764\uFE0F", "\u200D\U0001F525"}, TextEnd::pause),
        "I :heart:\u200D\U0001F525");
    EXPECT_EQ(convertPieces(Direction::toCodes, {"I \u2764\uFE0F", "\u200D\U0001F525"}),
              "I :heart_on_fire:");
}

TEST(EmojicatConverterTest, AChunkOfTheWorstGrowthFitsTheBound) {
    std::string worst;
    for (int i = 0; i < 1000; ++i) worst += "\u26C8\uFE0F";  // :cloud_with_lightning_and_rain:
    const std::string codes = convert(Direction::toCodes, worst);
    EXPECT_EQ(codes.size(), 1000 * std::string_view{":cloud_with_lightning_and_rain:"}.size());
    EXPECT_LE(codes.size(), Output::roomFor(worst.size()));
}

// Each value that several names share gives the first of them; each
// qualification of a value gives the same code, but a code point that is
// text by default needs its U+FE0F.
TEST(EmojicatConverterTest, EveryRowConvertsBothWays) {
    std::map<std::string, std::string> firstCode;  // rows come sorted by name
    for (const auto& row : codemap::knownEmojiRows) {
        if (!row.value.empty()) firstCode.emplace(withoutVariationSelectors(row.value), row.key);
    }
    for (const auto& row : codemap::knownEmojiRows) {
        const std::string key{row.key};
        const std::string value{row.value};
        EXPECT_EQ(convert(Direction::toEmoji, key), value.empty() ? key : value) << key;
        EXPECT_EQ(convert(Direction::toEmoji, "a" + key + "b"),
                  "a" + (value.empty() ? key : value) + "b");
        if (value.empty()) continue;
        const std::string bare = withoutVariationSelectors(value);
        const std::string& code = firstCode.at(bare);
        EXPECT_EQ(convert(Direction::toCodes, value), code) << key;
        EXPECT_EQ(convert(Direction::toCodes, "x" + value + "x"), "x" + code + "x") << key;
        EXPECT_EQ(convert(Direction::toEmoji, convert(Direction::toCodes, value)), value) << key;
        const std::vector<char32_t> points = testing_utf8::codePoints(bare);
        const bool textDefault =
            points.size() == 1 && !codemap::hasEmojiPresentation(points.front());
        EXPECT_EQ(convert(Direction::toCodes, bare), textDefault ? bare : code) << key;
        // Each U+FE0F left out on its own.
        for (std::size_t at = value.find("\uFE0F"); at != std::string::npos;
             at = value.find("\uFE0F", at + 1)) {
            const std::string less = value.substr(0, at) + value.substr(at + 3);
            EXPECT_EQ(convert(Direction::toCodes, less), textDefault ? less : code) << key;
        }
    }
}

TEST(EmojicatConverterTest, AllValuesTogetherRoundTrip) {
    std::string text;
    for (const auto& row : codemap::knownEmojiRows) {
        if (!row.value.empty()) text.append(row.value).append(" ");
    }
    const std::string codes = convert(Direction::toCodes, text);
    EXPECT_EQ(convert(Direction::toEmoji, codes), text);
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < codes.size(); i += 7)
        pieces.push_back(std::string_view{codes}.substr(i, 7));
    EXPECT_EQ(convertPieces(Direction::toEmoji, pieces), text);
}

// Every code point that begins no emoji passes -r unchanged, alone, after
// text and after a keycap's base (but U+20E3, which makes the keycap).
TEST(EmojicatConverterTest, CodePointsThatBeginNoEmojiStay) {
    std::set<char32_t> firsts;
    for (const auto& row : codemap::knownEmojiRows) {
        if (!row.value.empty()) firsts.insert(testing_utf8::codePoints(row.value).front());
    }
    std::string text;
    const auto check = [&] {
        EXPECT_TRUE(convert(Direction::toCodes, text) == text)
            << "changed in the block before U+" << std::hex
            << static_cast<unsigned>(testing_utf8::codePoints(text).back());
        text.clear();
    };
    for (char32_t point = 0x80; point <= 0x10FFFF; ++point) {
        if ((point >= 0xD800 && point <= 0xDFFF) || firsts.contains(point)) continue;
        const std::string alone = testing_utf8::encode({point});
        text.append(" ").append(alone).append(" x").append(alone);
        if (point != 0x20E3) text.append(" 1").append(alone);
        if (text.size() > 60'000) check();
    }
    check();
}

// The scan's masks, this machine's SIMD (and AVX2 where the processor has
// it) and the plain version that every other machine builds, against the
// bytes one by one.
TEST(EmojicatScanTest, MasksMarkColonsAndLeadBytes) {
    std::uint32_t state = 12345;
    // The colons' marks read one byte past the block.
    std::array<char, emojicat::blockSize + 1> block{};
    for (int round = 0; round < 2000; ++round) {
        for (char& byte : block) {
            state = state * 1103515245U + 12345U;
            // Mostly the bytes around the edges: ':' and 0x80, 0xBF, 0xC0, 0xFF.
            constexpr std::array<unsigned char, 14> edges = {':',  ';', '9', 0x7F, 0x80, 0xBF, 0xC0,
                                                             0xFF, '/', '0', '+',  '-',  ',',  '*'};
            const unsigned pick = state >> 24;
            byte = static_cast<char>(pick < 128 ? edges[pick % edges.size()] : pick);
        }
        std::uint64_t colons = 0;
        std::uint64_t leads = 0;
        std::uint64_t openers = 0;
        std::uint64_t high = 0;
        // The block against itself shifted by one byte: equal where a byte
        // repeats the one before it.
        std::uint64_t repeats = 0;
        for (std::size_t i = 0; i < emojicat::blockSize; ++i) {
            const auto byte = static_cast<unsigned char>(block[i]);
            const auto next = static_cast<unsigned char>(block[i + 1]);
            if (byte == ':') colons |= std::uint64_t{1} << i;
            if (byte >= 0xC0) leads |= std::uint64_t{1} << i;
            if (byte >= 0x80) high |= std::uint64_t{1} << i;
            if (byte == next) repeats |= std::uint64_t{1} << i;
            // Every byte that may begin a name: '+', '-', and '0' to 0x7F.
            if (byte == ':' && (next == '+' || next == '-' || (next >= '0' && next <= 0x7F)))
                openers |= std::uint64_t{1} << i;
        }
        ASSERT_EQ(emojicat::colonMask(block.data()), colons) << round;
        ASSERT_EQ(emojicat::highMask(block.data()), high) << round;
        ASSERT_EQ(emojicat::portableHighMask(block.data()), high) << round;
        ASSERT_EQ(emojicat::equalMask(block.data(), block.data() + 1), repeats) << round;
        ASSERT_EQ(emojicat::portableEqualMask(block.data(), block.data() + 1), repeats) << round;
        ASSERT_EQ(emojicat::leadMask(block.data()), leads) << round;
        ASSERT_EQ(emojicat::portableColonMask(block.data()), colons) << round;
        ASSERT_EQ(emojicat::portableLeadMask(block.data()), leads) << round;
        ASSERT_EQ(emojicat::openerMask(block.data()), openers) << round;
        ASSERT_EQ(emojicat::portableOpenerMask(block.data()), openers) << round;
#if defined(__x86_64__)
        if (emojicat::hasAvx2()) {
            ASSERT_EQ(emojicat::avx2ColonMask(block.data()), colons) << round;
            ASSERT_EQ(emojicat::avx2EqualMask(block.data(), block.data() + 1), repeats) << round;
            ASSERT_EQ(emojicat::avx2OpenerMask(block.data()), openers) << round;
        }
#endif
    }
}

// What the conversion assumes of every emoji, each of its qualifications
// and the text around it, by utf8proc's grapheme breaks: an emoji is one
// cluster, a break stands between it and any ASCII byte on either side but
// a keycap's base, so it never begins with a code point that joins the one
// before it nor ends with one that joins the one after it.
TEST(EmojicatConverterTest, EveryEmojiIsOneClusterBetweenBreaks) {
    const auto breaks = [](char32_t before, char32_t after, std::int32_t& state) {
        return utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(before),
                                                static_cast<utf8proc_int32_t>(after), &state);
    };
    for (const auto& row : codemap::knownEmojiRows) {
        if (row.value.empty()) continue;
        for (const std::string& form :
             {std::string{row.value}, withoutVariationSelectors(row.value)}) {
            const std::vector<char32_t> points = testing_utf8::codePoints(form);
            std::int32_t state = 0;
            for (std::size_t i = 1; i < points.size(); ++i) {
                EXPECT_FALSE(breaks(points[i - 1], points[i], state)) << row.key << " at " << i;
            }
            for (const char32_t ascii : {U'a', U' ', U'1', U'\n'}) {
                std::int32_t fresh = 0;
                if (points.front() >= 0x80) {
                    EXPECT_TRUE(breaks(ascii, points.front(), fresh)) << row.key;
                }
                fresh = 0;
                EXPECT_TRUE(breaks(points.back(), ascii, fresh)) << row.key;
            }
        }
    }
}

}  // namespace
