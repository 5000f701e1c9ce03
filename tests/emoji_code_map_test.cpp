/*
 * Holds the emojiCodeMap table, which maps names between colons such as :smile: to UTF-8 values,
 * against facts written down apart from it. The tests reach the rows by iteration, by index and by
 * find, and compare them with fixed counts, spelled-out code points, a digest and the plain row
 * list. Small helpers convert between keys and names and sort a value by the shape of its code
 * points. The tests keep no state between them, but their numbers depend on each other: 1508 rows
 * less the 75 names that repeat another row's value leave 1433 distinct values. A change to the
 * data therefore touches counts, groups and digest together.
 */
#include "codemap/emoji_code_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codemap/emoji_rows.hpp"
#include "codemap/emoji_rows_added.hpp"
#include "sha256.hpp"
#include "utf8.hpp"

namespace {

using codemap::emojiCodeMap;
using testing_utf8::codePoints;

// Drops the first and last byte without looking at them: ":+1:" has four bytes, so substr(1, 2)
// gives "+1". The key must not be empty, as substr(1) would then throw. The result points into the
// key's own bytes and lives no longer than they do.
std::string_view nameOf(std::string_view key) {
    return key.substr(1, key.size() - 2);
}

// Puts the colons back and looks the key up. A name that is not found fails the test here but does
// not stop it; the caller then gets "<missing>", which cannot be mistaken for the empty value that
// some rows really have.
std::string valueOf(std::string_view name) {
    const auto value = emojiCodeMap.find(std::string{":"}.append(name).append(":"));
    EXPECT_TRUE(value.has_value()) << name;
    return std::string{value.value_or("<missing>")};
}

// The shapes a value may have, judged by its code points alone. A value that fits none of them is
// other, which the form test accepts for no row.
enum class Form { plain, presentation, keycap, flag, joined, empty, other };

// The 26 code points that stand for A to Z in flags. U+1F1EC is 6 past the first, so G, and
// U+1F1E7 is 1 past it, so B: together the flag of gb.
bool isRegionalIndicator(char32_t p) {
    return p >= 0x1F1E6 && p <= 0x1F1FF;
}

// Decodes the value and tries the shapes in turn. The empty case and the size checks come before
// the indexing, so no element is read that is not there.
Form formOf(std::string_view value) {
    const std::vector<char32_t> p = codePoints(value);
    const std::u32string_view keycapBases = U"0123456789#*";
    if (p.empty()) return Form::empty;
    // Looked for before the length checks, so that a lone joiner is not taken for a plain emoji:
    // it counts as two parts, but the ends test below makes it other.
    if (std::ranges::count(p, U'\u200D') > 0) {
        // Joiners stand between parts, so there is one part more than joiners. couplekiss_man_man
        // has three joiners and thus four parts, the most allowed; a joiner at either end would
        // leave a part empty.
        const auto parts = std::ranges::count(p, U'\u200D') + 1;
        return parts <= 4 && p.front() != U'\u200D' && p.back() != U'\u200D' ? Form::joined
                                                                             : Form::other;
    }
    // The bound of 0x80 keeps a bare ASCII character, such as a digit, from passing as an emoji.
    if (p.size() == 1 && p[0] >= 0x80) return Form::plain;
    // U+FE0F asks for the emoji look of the character before it, as in heart, U+2764 U+FE0F. A
    // digit with U+FE0F but without the keycap mark U+20E3 ends up as other.
    if (p.size() == 2 && p[1] == 0xFE0F && p[0] >= 0x80) return Form::presentation;
    if (p.size() == 2 && isRegionalIndicator(p[0]) && isRegionalIndicator(p[1])) return Form::flag;
    if (p.size() == 3 && keycapBases.find(p[0]) != std::u32string_view::npos && p[1] == 0xFE0F &&
        p[2] == 0x20E3)
        return Form::keycap;
    return Form::other;
}

TEST(EmojiCodeMapTest, KeysAreWellFormedUniqueAndVisitedByName) {
    ASSERT_EQ(emojiCodeMap.size(), 1508U);
    std::set<std::string_view> keys;
    std::string_view previousName;
    for (const auto& row : emojiCodeMap) {
        // Must stop the test on failure: front, back and nameOf below need these bytes. Three is
        // two colons and a name of at least one byte.
        ASSERT_GE(row.key.size(), 3U);
        EXPECT_TRUE(row.key.front() == ':' && row.key.back() == ':') << row.key;
        const std::string_view name = nameOf(row.key);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_+-"),
                  std::string_view::npos)
            << row.key;
        // Strictly less, so a repeated name fails as well as a misplaced one; the empty start
        // value sorts before the first name. Names are compared without colons, which matters:
        // "rage" comes before "rage1", but ":rage1:" before ":rage:", since '1' sorts before ':'.
        EXPECT_LT(previousName, name) << "rows out of name order";
        previousName = name;
        keys.insert(row.key);
        EXPECT_LE(codePoints(row.value).size(), 8U) << row.key;
        // An empty optional equals no value, not even an empty one, so rows with an empty value
        // must be found too.
        EXPECT_EQ(emojiCodeMap.find(row.key), row.value) << "every row is found by its key";
    }
    EXPECT_EQ(keys.size(), 1508U);
    EXPECT_EQ(emojiCodeMap[0].key, ":+1:");
    EXPECT_EQ(emojiCodeMap[emojiCodeMap.size() - 1].key, ":zzz:");
}

TEST(EmojiCodeMapTest, ValuesFallIntoSixFormsWithFixedCounts) {
    std::map<Form, int> counts;
    std::set<std::string_view> values;
    for (const auto& row : emojiCodeMap) {
        const Form form = formOf(row.value);
        EXPECT_NE(form, Form::other) << row.key;
        ++counts[form];
        values.insert(row.value);
    }
    // The six counts add up to 1508, the number of rows, so a row that moves from one form to
    // another upsets two of them.
    EXPECT_EQ(counts[Form::plain], 990);
    EXPECT_EQ(counts[Form::presentation], 135);
    EXPECT_EQ(counts[Form::keycap], 12);
    EXPECT_EQ(counts[Form::flag], 249);
    EXPECT_EQ(counts[Form::joined], 104);
    EXPECT_EQ(counts[Form::empty], 18);
    EXPECT_EQ(values.size(), 1433U);
}

// Compares whole sets, so a lost alias, a new one and a name that moved to another group all fail.
// The order of names and groups in the list does not matter.
TEST(EmojiCodeMapTest, ExactlyTheseGroupsShareAValue) {
    const std::set<std::set<std::string_view>> expected = {
        {"+1", "thumbsup"},
        {"-1", "thumbsdown"},
        {"basecamp", "basecampy", "bowtie", "feelsgood", "finnadie", "goberserk", "godmode",
         "hurtrealbad", "neckbeard", "octocat", "rage1", "rage2", "rage3", "rage4", "shipit",
         "squirrel", "suspect", "trollface"},
        {"bee", "honeybee"},
        {"bicyclist", "biking_man"},
        {"blonde_man", "person_with_blond_hair"},
        {"boat", "sailboat"},
        {"book", "open_book"},
        {"boom", "collision"},
        {"bow", "bowing_man"},
        {"car", "red_car"},
        {"construction_worker", "construction_worker_man"},
        {"cop", "policeman"},
        {"couple_with_heart", "couple_with_heart_woman_man"},
        {"dancers", "dancing_women"},
        {"detective", "male_detective"},
        {"dolphin", "flipper"},
        {"email", "envelope"},
        {"eu", "european_union"},
        {"exclamation", "heavy_exclamation_mark"},
        {"facepunch", "fist_oncoming", "punch"},
        {"family", "family_man_woman_boy"},
        {"feet", "paw_prints"},
        {"fist", "fist_raised"},
        {"frowning_woman", "person_frowning"},
        {"fu", "middle_finger"},
        {"gb", "uk"},
        {"haircut", "haircut_woman"},
        {"hand", "raised_hand"},
        {"hankey", "poop", "shit"},
        {"hocho", "knife"},
        {"information_desk_person", "sassy_woman", "tipping_hand_woman"},
        {"izakaya_lantern", "lantern"},
        {"laughing", "satisfied"},
        {"mandarin", "orange", "tangerine"},
        {"mans_shoe", "shoe"},
        {"massage", "massage_woman"},
        {"memo", "pencil"},
        {"moon", "waxing_gibbous_moon"},
        {"mountain_bicyclist", "mountain_biking_man"},
        {"ng_man", "no_good_man"},
        {"ng_woman", "no_good", "no_good_woman"},
        {"person_with_pouting_face", "pouting_woman"},
        {"phone", "telephone"},
        {"pout", "rage"},
        {"raising_hand", "raising_hand_woman"},
        {"rowboat", "rowing_man"},
        {"runner", "running", "running_man"},
        {"sassy_man", "tipping_hand_man"},
        {"shirt", "tshirt"},
        {"surfer", "surfing_man"},
        {"swimmer", "swimming_man"},
        {"walking", "walking_man"},
    };
    // Turns the table round, from value to names. The 18 rows with an empty value fall under one
    // key and so form a single group.
    std::map<std::string_view, std::set<std::string_view>> namesByValue;
    for (const auto& row : emojiCodeMap) {
        namesByValue[row.value].insert(nameOf(row.key));
    }
    std::set<std::set<std::string_view>> shared;
    for (const auto& [value, names] : namesByValue) {
        if (names.size() > 1) shared.insert(names);
    }
    EXPECT_EQ(shared, expected);
}

// A name without colons and the code points its value must have. An empty list means that the row
// exists with an empty value, not that it is absent.
struct TellingRow {
    std::string_view name;
    std::vector<char32_t> codePoints;
};

// Similar rows need not be spelled alike: basketball_woman ends in U+FE0F and biking_woman does
// not. The list pins such differences, so an entry should not be evened out to match its
// neighbours.
TEST(EmojiCodeMapTest, TellingRowsHaveTheirExactCodePoints) {
    const std::vector<TellingRow> rows = {
        {"+1", {0x1F44D}},
        {"-1", {0x1F44E}},
        {"100", {0x1F4AF}},
        {"1234", {0x1F522}},
        {"8ball", {0x1F3B1}},
        {"grinning", {0x1F600}},
        {"joy", {0x1F602}},
        {"smile", {0x1F604}},
        {"smiley", {0x1F603}},
        {"laughing", {0x1F606}},
        {"frowning", {0x1F626}},
        {"man", {0x1F468}},
        {"woman", {0x1F469}},
        {"boy", {0x1F466}},
        {"girl", {0x1F467}},
        {"family", {0x1F46A}},
        {"kiss", {0x1F48B}},
        {"couple_with_heart", {0x1F491}},
        {"couplekiss_man_woman", {0x1F48F}},
        {"detective", {0x1F575}},
        {"blonde_man", {0x1F471}},
        {"basketball_man", {0x26F9}},
        {"golfing_man", {0x1F3CC}},
        {"weight_lifting_man", {0x1F3CB}},
        {"fire", {0x1F525}},
        {"rocket", {0x1F680}},
        {"tada", {0x1F389}},
        {"sparkles", {0x2728}},
        {"white_check_mark", {0x2705}},
        {"x", {0x274C}},
        {"beer", {0x1F37A}},
        {"rainbow", {0x1F308}},
        {"poop", {0x1F4A9}},
        {"zzz", {0x1F4A4}},
        {"a", {0x1F170, 0xFE0F}},
        {"b", {0x1F171, 0xFE0F}},
        {"m", {0x24C2, 0xFE0F}},
        {"v", {0x270C, 0xFE0F}},
        {"copyright", {0x00A9, 0xFE0F}},
        {"registered", {0x00AE, 0xFE0F}},
        {"tm", {0x2122, 0xFE0F}},
        {"heart", {0x2764, 0xFE0F}},
        {"airplane", {0x2708, 0xFE0F}},
        {"star", {0x2B50, 0xFE0F}},
        {"warning", {0x26A0, 0xFE0F}},
        {"coffee", {0x2615, 0xFE0F}},
        {"telephone", {0x260E, 0xFE0F}},
        {"sailboat", {0x26F5, 0xFE0F}},
        {"email", {0x2709, 0xFE0F}},
        {"exclamation", {0x2757, 0xFE0F}},
        {"asterisk", {'*', 0xFE0F, 0x20E3}},
        {"hash", {'#', 0xFE0F, 0x20E3}},
        {"zero", {'0', 0xFE0F, 0x20E3}},
        {"one", {'1', 0xFE0F, 0x20E3}},
        {"nine", {'9', 0xFE0F, 0x20E3}},
        {"uk", {0x1F1EC, 0x1F1E7}},
        {"gb", {0x1F1EC, 0x1F1E7}},
        {"eu", {0x1F1EA, 0x1F1FA}},
        {"european_union", {0x1F1EA, 0x1F1FA}},
        {"kosovo", {0x1F1FD, 0x1F1F0}},
        {"south_georgia_south_sandwich_islands", {0x1F1EC, 0x1F1F8}},
        {"family_man_woman_girl", {0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}},
        {"couple_with_heart_woman_man", {0x1F491}},
        {"couple_with_heart_man_man", {0x1F468, 0x200D, 0x2764, 0xFE0F, 0x200D, 0x1F468}},
        {"basketball_woman", {0x26F9, 0xFE0F, 0x200D, 0x2640, 0xFE0F}},
        {"biking_woman", {0x1F6B4, 0x200D, 0x2640}},
        {"rainbow_flag", {0x1F3F3, 0xFE0F, 0x200D, 0x1F308}},
        {"couplekiss_man_man", {0x1F468, 0x200D, 0x2764, 0xFE0F, 0x200D, 0x1F48B, 0x200D, 0x1F468}},
        {"couplekiss_woman_woman",
         {0x1F469, 0x200D, 0x2764, 0xFE0F, 0x200D, 0x1F48B, 0x200D, 0x1F469}},
        {"rage", {0x1F621}},
        {"pout", {0x1F621}},
        {"rage1", {}},
        {"rage4", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(valueOf(row.name), testing_utf8::encode(row.codePoints)) << row.name;
    }
    // These sizes are worked out by hand, apart from the encoder: '#' takes 1 byte, U+FE0F and
    // U+20E3 take 3 each, 7 in all. In couplekiss_man_man three people and lips make 3 × 4 bytes
    // and five shorter code points 5 × 3, so 27.
    EXPECT_EQ(valueOf("hash").size(), 7U);
    EXPECT_EQ(valueOf("couplekiss_man_man").size(), 27U);
}

TEST(EmojiCodeMapTest, LookupIsExactAndByteWise) {
    for (const std::string_view miss : {"", "::", ":", ":SMILE:", ":Smile:", "smile", ":smile",
                                        "smile:", ": smile:", ":smile: ", ":smile:\n"}) {
        EXPECT_FALSE(emojiCodeMap.find(miss).has_value()) << '"' << miss << '"';
    }
    EXPECT_EQ(emojiCodeMap.find(":smile:"), "\xF0\x9F\x98\x84");
    const auto basecamp = emojiCodeMap.find(":basecamp:");
    ASSERT_TRUE(basecamp.has_value()) << "an empty value is still found";
    EXPECT_EQ(*basecamp, "");
    EXPECT_EQ(emojiCodeMap.find(":+1:"), emojiCodeMap.find(":thumbsup:"));
    EXPECT_EQ(emojiCodeMap.find(std::string(100'000, 'a')), std::nullopt);
    // The length of 8 keeps the NUL in the view. Without it the view would end before the NUL and
    // be :smile:, which is found.
    EXPECT_EQ(emojiCodeMap.find(std::string_view{":smile:\0", 8}), std::nullopt);
}

// The lookup shares its index with emojicat, which knows the names that the
// newer gemoji adds; the table answers none of them.
TEST(EmojiCodeMapTest, NamesOnlyTheNewerGemojiKnowsAreNotFound) {
    for (const std::string_view key :
         {":melting_face:", ":saluting_face:", ":pink_heart:", ":shaking_face:"}) {
        EXPECT_EQ(emojiCodeMap.find(key), std::nullopt) << key;
    }
    // The four names above are a sample; this goes through the whole list of added rows, so a key
    // that stood in both lists would fail.
    for (const codemap::EmojiRow& added : codemap::emojiRowsAdded) {
        ASSERT_EQ(emojiCodeMap.find(added.key), std::nullopt) << added.key;
    }
}

// Every row's key and value at once, against the data set itself: the
// digest is what tools/emoji_rows_digest.sh prints.
TEST(EmojiCodeMapTest, EveryRowMatchesTheDataSet) {
    std::vector<std::string> lines;
    for (const auto& row : emojiCodeMap) {
        // An empty value still leaves its space before the line feed, and that space counts in the
        // digest.
        lines.push_back(std::string{row.key}.append(" ").append(row.value).append("\n"));
    }
    // Makes the digest independent of the table's order. The lines start with a colon and are
    // sorted whole, so their order differs from the table's order by name.
    std::ranges::sort(lines);
    std::string text;
    for (const auto& line : lines) text += line;
    EXPECT_EQ(testing_sha256::hexDigest(text),
              "4025e48c8e62e5e94e3fee0e51cbb47a7308938af59537601c18c9f1dda86f8e")
        << "a row differs from gemoji 4.2.1: tools/check_emoji_rows.sh shows which";
}

// A lookup finds a row only by its whole key: a proper prefix of a key, or a
// key with a byte added, finds nothing; a key with any one byte changed
// finds the row of that other key, if there is one.
TEST(EmojiCodeMapTest, OnlyWholeKeysAreFound) {
    std::unordered_map<std::string_view, std::string_view> valueByKey;
    for (const auto& row : emojiCodeMap) valueByKey.emplace(row.key, row.value);
    // The answer a lookup should give, from a map that shares no search code with the table. A
    // changed key can be a real one: ":a:" with its middle byte changed to 'b' is ":b:" and must
    // give that row's value.
    const auto expected = [&](std::string_view key) -> std::optional<std::string_view> {
        const auto found = valueByKey.find(key);
        return found == valueByKey.end() ? std::nullopt : std::optional{found->second};
    };
    for (const auto& [key, value] : valueByKey) {
        // Starts with the empty prefix and stops one byte short of the key. No key can be the
        // start of another, because names hold no colon and the second colon ends the key.
        for (std::size_t size = 0; size < key.size(); ++size) {
            ASSERT_EQ(emojiCodeMap.find(key.substr(0, size)), std::nullopt) << key << " " << size;
        }
        std::string changed{key};
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const char original = changed[i];
            for (int byte = 0; byte < 256; ++byte) {
                changed[i] = static_cast<char>(byte);
                // Compared as char, since a byte from 0x80 up may be negative there. Skipping the
                // original leaves 255 changes for each position, 765 for ":a:".
                if (changed[i] != original) {
                    ASSERT_EQ(emojiCodeMap.find(changed), expected(changed)) << changed;
                }
            }
            // Put back before the next position, so that only one byte differs at a time and the
            // loop after this one starts from the unchanged key.
            changed[i] = original;
        }
        for (int byte = 0; byte < 256; ++byte) {
            ASSERT_EQ(emojiCodeMap.find(changed + static_cast<char>(byte)), std::nullopt) << key;
        }
    }
}

// The packed table holds each row of the list, byte for byte, in its order.
TEST(EmojiCodeMapTest, PackedTableHoldsTheRowListAsItStands) {
    // Must stop the test on failure, because the loop uses its index on the list without checking
    // it.
    ASSERT_EQ(emojiCodeMap.size(), std::size(codemap::emojiRows));
    std::size_t index = 0;
    for (const auto row : emojiCodeMap) {
        const codemap::EmojiRow& listed = codemap::emojiRows[index];
        EXPECT_EQ(row.key, listed.key) << index;
        EXPECT_EQ(row.value, listed.value) << listed.key;
        // Access by index and by iteration must agree on the row.
        EXPECT_EQ(emojiCodeMap[index].key, listed.key) << index;
        ++index;
    }
    // Catches an iteration that ends early, which the comparisons inside the loop would not
    // notice.
    EXPECT_EQ(index, std::size(codemap::emojiRows));
}

}  // namespace
