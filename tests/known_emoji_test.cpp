/*
 * Checks the table of known emoji names, and the qualification, order and property lookups beside
 * it, against three sources: cases written out by hand, the smaller emojiCodeMap, and Unicode's
 * own data files. Hand-written cases give emoji as code points, which encode turns into text for
 * comparison with what knownValue or fullyQualified returns. The data file tests read a file
 * through readUnicodeFile, parse it here and compare it with the lookups, and they skip when the
 * file is absent. The tests share helpers but no changing state, so they can run in any order.
 */
#include "codemap/known_emoji.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "codemap/emoji_code_map.hpp"
#include "utf8.hpp"

namespace {

using codemap::emojiCodeMap;
using codemap::knownEmojiRows;
using testing_utf8::encode;

// Compile-time use is the point of the header: a few facts checked there.
static_assert(knownEmojiRows.size() == 1508 + 427);
// The bare label emoji gains U+FE0F. Since this is a static_assert, a wrong answer stops the build
// instead of failing a test.
static_assert(codemap::fullyQualified("\U0001F3F7") == "\U0001F3F7\uFE0F");
static_assert(codemap::emojiOrder("\U0001F600") == 0);
static_assert(codemap::hasEmojiPresentation(U'\u231A'));

// Scans the rows one by one, so it does not depend on the sort order that another test checks. An
// unknown key gives nullopt, which differs from a known key whose value is empty.
std::optional<std::string_view> knownValue(std::string_view key) {
    for (const auto& row : knownEmojiRows) {
        if (row.key == key) return row.value;
    }
    return std::nullopt;
}

// An empty code point list, as for :octocat:, is for a name that must be present though it has no
// Unicode emoji. A missing key would give nullopt, which equals no string, so it fails here too.
TEST(KnownEmojiTest, ValuesAreFullyQualified) {
    const std::vector<std::pair<std::string_view, std::vector<char32_t>>> cases = {
        {":label:", {0x1F3F7, 0xFE0F}},
        {":running_woman:", {0x1F3C3, 0x200D, 0x2640, 0xFE0F}},
        {":zap:", {0x26A1}},
        {":star:", {0x2B50}},
        {":copyright:", {0x00A9, 0xFE0F}},
        {":hash:", {'#', 0xFE0F, 0x20E3}},
        {":smile:", {0x1F604}},
        {":octocat:", {}},
        {":rage1:", {}},
        {":test_tube:", {0x1F9EA}},
        {":melting_face:", {0x1FAE0}},
        {":adhesive_bandage:", {0x1FA79}},
        {":pleading_face:", {0x1F97A}},
        {":pirate_flag:", {0x1F3F4, 0x200D, 0x2620, 0xFE0F}},
        {":woman_technologist:", {0x1F469, 0x200D, 0x1F4BB}},
        // Names gemoji 8.1.0 points elsewhere keep the table's emoji.
        {":beetle:", {0x1F41E}},
        {":cricket:", {0x1F3CF}},
        {":email:", {0x2709, 0xFE0F}},
        {":running_man:", {0x1F3C3}},
        {":guardsman:", {0x1F482}},
        {":basketball_man:", {0x26F9, 0xFE0F}},
    };
    for (const auto& [key, points] : cases) {
        EXPECT_EQ(knownValue(key), encode(points)) << key;
    }
    EXPECT_EQ(knownValue(":no_such_name:"), std::nullopt);
}

// Strict less-than between neighbours proves both the byte order and that no key occurs twice.
// After that, each row of emojiCodeMap must turn up under the same key, with its value passed
// through fullyQualified.
TEST(KnownEmojiTest, RowsAreTheTablesAndTheAddedOnesSortedByKeyBytes) {
    std::set<std::string_view> keys;
    for (std::size_t i = 1; i < knownEmojiRows.size(); ++i) {
        ASSERT_LT(knownEmojiRows[i - 1].key, knownEmojiRows[i].key) << "byte order at " << i;
    }
    // Collected once so that the loop below can report a missing key apart from a wrong value.
    for (const auto& row : knownEmojiRows) keys.insert(row.key);
    std::size_t tableRows = 0;
    for (const auto& row : emojiCodeMap) {
        EXPECT_TRUE(keys.contains(row.key)) << row.key;
        EXPECT_EQ(codemap::fullyQualified(row.value), knownValue(row.key)) << row.key;
        ++tableRows;
    }
    EXPECT_EQ(tableRows, 1508U);
    // 1935 is 1508 + 427, the size asserted at compile time; the set reaches it only if all keys
    // differ.
    EXPECT_EQ(keys.size(), 1935U);
    EXPECT_EQ(knownEmojiRows.front().key, ":+1:");
    EXPECT_EQ(knownEmojiRows.back().key, ":zzz:");
}

// Drops each U+FE0F, which takes three bytes in UTF-8 (EF B8 8F), hence the erase of 3. Two texts
// that differ only in this selector become equal.
std::string withoutSelectors(std::string_view text) {
    std::string bare{text};
    for (std::size_t at; (at = bare.find("\uFE0F")) != std::string::npos;) bare.erase(at, 3);
    return bare;
}

// The names that gemoji 8.1.0 points at another emoji than the table does:
// each keeps the table's emoji, only qualified.
TEST(KnownEmojiTest, RepointedNamesKeepTheTablesEmoji) {
    for (const std::string_view name : {"basketball_man",
                                        "beetle",
                                        "biking_man",
                                        "bowing_man",
                                        "bride_with_veil",
                                        "construction_worker_man",
                                        "couple_with_heart_woman_man",
                                        "couplekiss_man_woman",
                                        "cricket",
                                        "dancing_women",
                                        "email",
                                        "family_man_woman_boy",
                                        "frowning_woman",
                                        "golfing_man",
                                        "guardsman",
                                        "haircut_woman",
                                        "male_detective",
                                        "man_in_tuxedo",
                                        "man_with_turban",
                                        "massage_woman",
                                        "mountain_biking_man",
                                        "ng_woman",
                                        "no_good_woman",
                                        "ok_woman",
                                        "policeman",
                                        "pouting_woman",
                                        "raising_hand_woman",
                                        "rowing_man",
                                        "running_man",
                                        "sassy_woman",
                                        "surfing_man",
                                        "swimming_man",
                                        "tipping_hand_woman",
                                        "walking_man",
                                        "weight_lifting_man"}) {
        const std::string key = std::string{":"}.append(name).append(":");
        const auto table = emojiCodeMap.find(key);
        // Has to be fatal, because the lines below dereference table.
        ASSERT_TRUE(table.has_value()) << key;
        EXPECT_EQ(knownValue(key), codemap::fullyQualified(*table)) << key;
        // The check above would still pass if fullyQualified itself turned one emoji into another;
        // comparing the bare texts rules that out. The "?" stands in for a missing key, so that it
        // shows up as a mismatch.
        EXPECT_EQ(withoutSelectors(knownValue(key).value_or("?")), withoutSelectors(*table))
            << key << ": the table's emoji, give or take U+FE0F, and no other one";
    }
}

TEST(KnownEmojiTest, FullyQualifiedAndOrderOfSingleTexts) {
    // Pairs of input and expected result. The selector is added where it belongs, not just at the
    // end: '1' U+20E3 becomes '1' U+FE0F U+20E3. Text with no qualified form, such as 'a', a lone
    // selector or nothing at all, comes back unchanged.
    const std::vector<std::pair<std::vector<char32_t>, std::vector<char32_t>>> cases = {
        {{0x1F3F7}, {0x1F3F7, 0xFE0F}},
        {{0x1F3F7, 0xFE0F}, {0x1F3F7, 0xFE0F}},
        {{0x26A1, 0xFE0F}, {0x26A1}},  // a selector too many
        {{0x00A9}, {0x00A9, 0xFE0F}},
        {{'1', 0x20E3}, {'1', 0xFE0F, 0x20E3}},
        {{0x1F3C3, 0x200D, 0x2640}, {0x1F3C3, 0x200D, 0x2640, 0xFE0F}},
        {{0x1F44D, 0x1F3FC}, {0x1F44D, 0x1F3FC}},
        {{0x1F3FB}, {0x1F3FB}},                // a component alone: not listed as qualified
        {{0x00A9, 0xFE0E}, {0x00A9, 0xFE0E}},  // text presentation asked for
        {{'a'}, {'a'}},
        {{'1'}, {'1'}},
        {{0xFE0F}, {0xFE0F}},
        {{}, {}},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(codemap::fullyQualified(encode(input)), encode(expected)) << encode(input);
    }
    // Positions count from 0 and belong to fully qualified text only, so the label without its
    // selector has none.
    EXPECT_EQ(codemap::emojiOrder("\U0001F600"), 0);
    EXPECT_EQ(codemap::emojiOrder("\U0001F603"), 1);
    EXPECT_EQ(codemap::emojiOrder("\U0001F3F7"), std::nullopt) << "not fully qualified";
    EXPECT_EQ(codemap::emojiOrder("a"), std::nullopt);
    EXPECT_EQ(codemap::emojiOrder(""), std::nullopt);
}

TEST(KnownEmojiTest, PropertiesOfSingleCodePoints) {
    // The cases cover each mix of the two properties, and both ends of the code point range, 0 and
    // 0x10FFFF.
    const std::vector<std::tuple<char32_t, bool, bool>> cases = {
        // code point, Emoji_Presentation, Emoji_Modifier_Base
        {0x231A, true, false},    {0x00A9, false, false}, {0x2122, false, false},
        {0x2764, false, false},   {0x26A1, true, false},  {0x1F600, true, false},
        {0x1F44D, true, true},    {0x261D, false, true},  {0x26F9, false, true},
        {0x1F3FB, true, false},   {'a', false, false},    {0x1F1E6, true, false},
        {0x10FFFF, false, false}, {0, false, false},
    };
    for (const auto& [point, presentation, modifierBase] : cases) {
        // C++20 deletes stream output of char32_t, so the failure message needs a plain integer.
        const auto hex = static_cast<std::uint32_t>(point);
        EXPECT_EQ(codemap::hasEmojiPresentation(point), presentation) << std::hex << hex;
        EXPECT_EQ(codemap::isEmojiModifierBase(point), modifierBase) << std::hex << hex;
    }
}

// Expectations from Debian's unicode-data, read here apart from the
// generated tables.
const char* const unicodeDir = "/usr/share/unicode/emoji";

// Returns nullopt only when the file can't be opened; an empty file gives an empty string.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Under CI the file must be there (.ci/run installs unicode-data).
std::optional<std::string> readUnicodeFile(const std::string& name) {
    auto text = readFile(std::string{unicodeDir} + "/" + name);
    // The failure is recorded without ending the test, and the caller still gets nullopt and has
    // to handle it.
    if (!text && std::getenv("CI") != nullptr) ADD_FAILURE() << "missing " << name;
    return text;
}

// One data line of emoji-test.txt: the emoji as encoded text and its qualification word.
struct TestLine {
    std::string emoji;
    std::string status;
};

// Turns a line such as "1F3F7 FE0F ; fully-qualified # ..." into the encoded emoji and the word
// "fully-qualified". Lines come back in file order, which the caller relies on.
std::vector<TestLine> emojiTestLines(const std::string& text) {
    std::vector<TestLine> lines;
    std::istringstream in{text};
    for (std::string line; std::getline(in, line);) {
        const auto semicolon = line.find(';');
        // Comment lines can hold a semicolon as well, so the '#' test is needed besides the search
        // for one.
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
        std::vector<char32_t> points;
        std::istringstream hex{line.substr(0, semicolon)};
        for (std::string word; hex >> word;)
            points.push_back(static_cast<char32_t>(std::stoul(word, nullptr, 16)));
        std::istringstream rest{line.substr(semicolon + 1)};
        TestLine entry{encode(points), ""};
        // Reading stops at white space, which leaves the trailing comment out of the status.
        rest >> entry.status;
        lines.push_back(entry);
    }
    return lines;
}

TEST(KnownEmojiTest, AgreesWithEmojiTestTxt) {
    const auto text = readUnicodeFile("emoji-test.txt");
    if (!text) GTEST_SKIP() << "no emoji-test.txt of Debian's unicode-data";
    const auto lines = emojiTestLines(*text);
    std::map<std::string, std::size_t> fullyQualifiedOrder;
    for (const auto& line : lines) {
        // The size is taken before the insertion, so the first emoji gets 0, the next 1, and so
        // on, the same count as emojiOrder uses.
        if (line.status == "fully-qualified")
            fullyQualifiedOrder.emplace(line.emoji, fullyQualifiedOrder.size());
    }
    // Guards against a file that parses to little or nothing, which would make the checks below
    // misleading.
    ASSERT_GT(fullyQualifiedOrder.size(), 3000U);
    for (const auto& row : knownEmojiRows) {
        // Rows with an empty value have no Unicode emoji to look up, so they pass.
        EXPECT_TRUE(row.value.empty() || fullyQualifiedOrder.contains(std::string{row.value}))
            << row.key << " is no fully-qualified emoji";
    }
    // The rest holds for the version the tables were made from; a later one
    // adds emoji and moves them.
    if (text->find("\n# Version: 15.0\n") == std::string::npos) return;
    // Each other qualification follows its fully-qualified form.
    std::string last;
    // Here last holds the latest fully qualified emoji, and the lesser forms after it must map to
    // it and have no order of their own. Lines with another status, such as components, are passed
    // over.
    for (const auto& line : lines) {
        if (line.status == "fully-qualified") {
            last = line.emoji;
            EXPECT_EQ(codemap::fullyQualified(line.emoji), line.emoji);
        } else if (line.status == "minimally-qualified" || line.status == "unqualified") {
            EXPECT_EQ(codemap::fullyQualified(line.emoji), last) << line.emoji;
            EXPECT_EQ(codemap::emojiOrder(line.emoji), std::nullopt) << line.emoji;
        }
    }
    for (const auto& [emoji, order] : fullyQualifiedOrder) {
        EXPECT_EQ(codemap::emojiOrder(emoji), order) << emoji;
    }
}

TEST(KnownEmojiTest, AgreesWithEmojiDataTxt) {
    const auto text = readUnicodeFile("emoji-data.txt");
    if (!text) GTEST_SKIP() << "no emoji-data.txt of Debian's unicode-data";
    // Unlike the test above, nothing here holds across versions, so another version skips the
    // whole comparison.
    if (text->find("\n# Used with Emoji Version 15.0 ") == std::string::npos) {
        GTEST_SKIP() << "emoji-data.txt of another version than the tables'";
    }
    std::map<std::string, std::vector<bool>> property;
    for (const std::string name : {"Emoji_Presentation", "Emoji_Modifier_Base"}) {
        // One flag for each code point up to 0x10FFFF; those the file doesn't list stay false and
        // are compared as well.
        property[name].assign(0x110000, false);
    }
    std::istringstream in{*text};
    for (std::string line; std::getline(in, line);) {
        const auto semicolon = line.find(';');
        if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
        std::istringstream rest{line.substr(semicolon + 1)};
        std::string name;
        rest >> name;
        // Without this, property[name] would create an empty vector for another property, and the
        // write below would go past its end.
        if (!property.contains(name)) continue;
        // The first field is a range such as "231A..231B" or a single code point such as "2B50".
        // With no dots, substr(0, npos) yields the whole field, and last equals first.
        const std::string range = line.substr(0, line.find_first_of(" ;"));
        const auto dots = range.find("..");
        const auto first = std::stoul(range.substr(0, dots), nullptr, 16);
        const auto last =
            dots == std::string::npos ? first : std::stoul(range.substr(dots + 2), nullptr, 16);
        // Both ends of the range belong to it, hence <=.
        for (auto point = first; point <= last; ++point) property[name][point] = true;
    }
    for (char32_t point = 0; point < 0x110000; ++point) {
        // Fatal checks stop at the first mismatch, where a shifted table could otherwise print a
        // message for a great many code points.
        ASSERT_EQ(codemap::hasEmojiPresentation(point), property["Emoji_Presentation"][point])
            << std::hex << static_cast<std::uint32_t>(point);
        ASSERT_EQ(codemap::isEmojiModifierBase(point), property["Emoji_Modifier_Base"][point])
            << std::hex << static_cast<std::uint32_t>(point);
    }
}

}  // namespace
