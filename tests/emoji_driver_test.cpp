#include "driver/emoji_driver.hpp"

#include <gtest/gtest.h>

#include <vector>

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

TEST(EmojiDriverTest, LookupKeyAddsColonsOnlyWhenNeitherEndHasOne) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"smile", ":smile:"}, {":smile:", ":smile:"},
        {"smile:", "smile:"}, {":smi", ":smi"},
        {"", "::"},           {":", ":"},
        {"::", "::"},         {" smile ", ": smile :"},
    };
    for (const auto& [query, key] : cases) {
        EXPECT_EQ(driver::lookupKey(query), key) << '"' << query << '"';
    }
}

TEST(EmojiDriverTest, ApproxTakesTheFirstRowByNameWhoseKeyContainsTheQuery) {
    const auto& allEmoji = codemap::emojiCodeMap;
    const auto value = [&](std::string_view key) { return allEmoji.find(key).value(); };
    EXPECT_EQ(driver::findApprox(allEmoji, "smile:"), value(":smile:"));
    EXPECT_EQ(driver::findApprox(allEmoji, ":smi"), value(":smile:"));
    EXPECT_EQ(driver::findApprox(allEmoji, "smi"), value(":kissing_smiling_eyes:"));
    EXPECT_EQ(driver::findApprox(allEmoji, ""), value(":+1:"));
    EXPECT_EQ(driver::findApprox(allEmoji, "::"), std::nullopt);
    EXPECT_EQ(driver::findApprox(allEmoji, "SMI"), std::nullopt);
}

}  // namespace
