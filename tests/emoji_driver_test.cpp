#include "driver/emoji_driver.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "expected_output.hpp"
#include "recording_sink.hpp"

namespace {

int run(std::vector<const char*> args, RecordingSink& out) {
    return driver::runEmoji(args, out);
}

std::string valueOf(std::string_view key) {
    return std::string{codemap::emojiCodeMap.find(key).value()};
}

TEST(EmojiDriverTest, UsageListingIsOneWritePerLine) {
    RecordingSink out;
    ASSERT_EQ(run({}, out), driver::exitFound);
    ASSERT_EQ(out.pieces.size(), 1509U);
    EXPECT_EQ(out.pieces.front(), "== Supported Emoji ==\n");
    EXPECT_EQ(out.pieces[1], ":+1: \xF0\x9F\x91\x8D\n");
    for (std::size_t i = 1; i < out.pieces.size(); ++i) {
        const auto& row = codemap::emojiCodeMap.rows[i - 1];
        EXPECT_EQ(out.pieces[i], std::string{row.key} + " " + std::string{row.value} + "\n");
    }
    EXPECT_EQ(out.bytes(), expectedUsageListing());
}

TEST(EmojiDriverTest, CompletionListIsOneWritePerNameAndNoLineFeed) {
    RecordingSink out;
    ASSERT_EQ(run({"-completion-list"}, out), driver::exitNotFound);
    ASSERT_EQ(out.pieces.size(), 1508U);
    EXPECT_EQ(out.pieces[0], "+1 ");
    EXPECT_EQ(out.pieces[1], "-1 ");
    EXPECT_EQ(out.pieces.back(), "zzz ");
    EXPECT_EQ(out.bytes().find('\n'), std::string::npos);
    EXPECT_EQ(out.bytes(), expectedCompletionList());
}

TEST(EmojiDriverTest, ResultIsOneWrite) {
    RecordingSink out;
    ASSERT_EQ(run({"-completion-list", "smile"}, out), driver::exitFound);
    EXPECT_EQ(out.pieces.size(), 1509U);
    EXPECT_EQ(out.pieces.back(), "\xF0\x9F\x98\x84\n");
}

struct QueryCase {
    std::vector<const char*> args;
    std::optional<std::string_view> valueOfKey;  // the row whose value is written; none: a miss
};

// Colons are added only when neither end has one; the approximate search
// takes the first row by name whose whole key, colons included, contains
// the query, and only after the exact lookup missed.
TEST(EmojiDriverTest, QueriesFindTheirRowOrMiss) {
    const std::vector<QueryCase> cases = {
        {{"smile"}, ":smile:"},
        {{":smile:"}, ":smile:"},
        {{"smile:"}, std::nullopt},
        {{":smi"}, std::nullopt},
        {{""}, std::nullopt},
        {{":"}, std::nullopt},
        {{"::"}, std::nullopt},
        {{" smile "}, std::nullopt},
        {{"-a", "smile:"}, ":smile:"},
        {{"-a", ":smi"}, ":smile:"},
        {{"-a", "smi"}, ":kissing_smiling_eyes:"},
        {{"-a", ""}, ":+1:"},
        {{"-a"}, ":+1:"},
        {{"-a", "a"}, ":a:"},
        {{"-a", "x"}, ":x:"},
        {{"-a", "octoca"}, ":octocat:"},
        {{"-a", "smi_"}, std::nullopt},
        {{"-a", "::"}, std::nullopt},
        {{"-a", "SMI"}, std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingSink out;
        const int status = run(c.args, out);
        const std::string shown = '"' + std::string{c.args.back()} + '"';
        if (c.valueOfKey) {
            EXPECT_EQ(status, driver::exitFound) << shown;
            EXPECT_EQ(out.pieces, std::vector<std::string>{valueOf(*c.valueOfKey) + "\n"}) << shown;
        } else {
            EXPECT_EQ(status, driver::exitNotFound) << shown;
            EXPECT_EQ(out.pieces, std::vector<std::string>{}) << shown;
        }
    }
}

// Every key is found as a query with or without its colons; a proper prefix
// of a key misses, and a proper prefix of a name finds only a row of its own.
TEST(EmojiDriverTest, EveryKeyHitsAndNoProperPrefixDoes) {
    std::map<std::string, std::string_view> valueByKey;
    for (const auto& row : codemap::emojiCodeMap) valueByKey.emplace(row.key, row.value);
    const auto expectRun = [](const std::string& query, std::optional<std::string_view> value) {
        RecordingSink out;
        const int status = run({query.c_str()}, out);
        EXPECT_EQ(status, value ? driver::exitFound : driver::exitNotFound) << '"' << query << '"';
        EXPECT_EQ(out.bytes(), value ? std::string{*value} + "\n" : "") << '"' << query << '"';
    };
    for (const auto& [key, value] : valueByKey) {
        const std::string name = key.substr(1, key.size() - 2);
        expectRun(key, value);
        expectRun(name, value);
        expectRun(name + ":", std::nullopt);
        for (std::size_t size = 0; size < key.size(); ++size) {
            expectRun(key.substr(0, size), std::nullopt);
        }
        for (std::size_t size = 0; size < name.size(); ++size) {
            const std::string prefix = name.substr(0, size);
            const auto other = valueByKey.find(key.substr(0, size + 1) + ":");
            expectRun(prefix,
                      other == valueByKey.end() ? std::nullopt : std::optional{other->second});
        }
    }
}

}  // namespace
