#include "emoji/emoji_driver.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.hpp"
#include "expected_output.hpp"
#include "recording_sink.hpp"

namespace {

int run(std::vector<const char*> args, RecordingSink& out) {
    return driver::runEmoji(args, out);
}

TEST(EmojiDriverTest, UsageListingIsOneWritePerLine) {
    RecordingSink out;
    ASSERT_EQ(run({}, out), driver::exitFound);
    ASSERT_EQ(out.pieces.size(), 1509U);
    EXPECT_EQ(out.pieces.front(), "== Supported Emoji ==\n");
    EXPECT_EQ(out.pieces[1], ":+1: \xF0\x9F\x91\x8D\n");
    for (std::size_t i = 1; i < out.pieces.size(); ++i) {
        const auto row = codemap::emojiCodeMap[i - 1];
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

// Both entry points take the arguments from the vector that execve passed.
// An empty vector (argc 0, which newer kernels never pass, so that only an
// in-process test reaches it) has no name to skip: it is a run with no
// arguments, the usage listing.
TEST(EmojiDriverTest, ArgumentsAreThoseAfterTheProgramName) {
    const std::array<const char*, 1> none = {nullptr};
    const std::array<const char*, 2> nameOnly = {"emoji", nullptr};
    const std::array<const char*, 4> two = {"emoji", "-a", "smi", nullptr};
    EXPECT_TRUE(cli::argumentsAfterName(0, none.data()).empty());
    EXPECT_TRUE(cli::argumentsAfterName(1, nameOnly.data()).empty());
    const auto args = cli::argumentsAfterName(3, two.data());
    EXPECT_EQ(args.data(), two.data() + 1);
    EXPECT_EQ(args.size(), 2U);

    RecordingSink out;
    EXPECT_EQ(driver::runEmoji(cli::argumentsAfterName(0, none.data()), out), driver::exitFound);
    EXPECT_EQ(out.bytes(), expectedUsageListing());
}

struct RunCase {
    std::vector<const char*> args;
    std::string out;
    int status;
};

void expectRuns(const std::vector<RunCase>& cases) {
    for (const auto& c : cases) {
        std::string shown;
        for (const char* arg : c.args) shown.append("[").append(arg).append("]");
        RecordingSink out;
        EXPECT_EQ(run(c.args, out), c.status) << shown;
        EXPECT_EQ(out.bytes(), c.out) << shown;
    }
}

std::string valueLine(std::string_view key) {
    return std::string{codemap::emojiCodeMap.find(key).value()} + "\n";
}

// The key gets colons only when neither end of the query has one, and is
// formed in a buffer as long as the longest key: a query of that length
// must still be found, a longer one must not be cut down to a key.
TEST(EmojiDriverTest, LookupKeyAddsColonsOnlyWhenNeitherEndHasOne) {
    const std::string longestName = "south_georgia_south_sandwich_islands";
    const std::string longestKey = ":" + longestName + ":";
    const std::string longestValue = valueLine(longestKey);
    const std::string overlong = longestName + "x";
    const std::string overlongKey = longestKey + ":";
    const std::string overlongHead = ":" + longestName;
    expectRuns({
        {{"smile"}, valueLine(":smile:"), driver::exitFound},
        {{":smile:"}, valueLine(":smile:"), driver::exitFound},
        {{"smile:"}, "", driver::exitNotFound},
        {{":smi"}, "", driver::exitNotFound},
        {{""}, "", driver::exitNotFound},
        {{":"}, "", driver::exitNotFound},
        {{"::"}, "", driver::exitNotFound},
        {{" smile "}, "", driver::exitNotFound},
        {{longestName.c_str()}, longestValue, driver::exitFound},
        {{longestKey.c_str()}, longestValue, driver::exitFound},
        {{overlong.c_str()}, "", driver::exitNotFound},
        {{overlongKey.c_str()}, "", driver::exitNotFound},
        {{overlongHead.c_str()}, "", driver::exitNotFound},
        {{"-a", overlong.c_str()}, "", driver::exitNotFound},
        {{"-a", overlongHead.c_str()}, longestValue, driver::exitFound},
    });
}

TEST(EmojiDriverTest, ApproxTakesTheFirstRowByNameWhoseKeyContainsTheQuery) {
    expectRuns({
        {{"-a", "smile:"}, valueLine(":smile:"), driver::exitFound},
        {{"-a", ":smi"}, valueLine(":smile:"), driver::exitFound},
        {{"-a", "smi"}, valueLine(":kissing_smiling_eyes:"), driver::exitFound},
        {{"-a", ""}, valueLine(":+1:"), driver::exitFound},
        {{"-a"}, valueLine(":+1:"), driver::exitFound},
        {{"-a", "a"}, valueLine(":a:"), driver::exitFound},
        {{"-a", "x"}, valueLine(":x:"), driver::exitFound},
        {{"-a", "octoca"}, valueLine(":octocat:"), driver::exitFound},
        {{"-a", "smi_"}, "", driver::exitNotFound},
        {{"-a", "::"}, "", driver::exitNotFound},
        {{"-a", "SMI"}, "", driver::exitNotFound},
    });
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
