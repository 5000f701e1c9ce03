// The built emoji program, end to end: exact bytes and exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_output.hpp"
#include "run_command.hpp"

namespace {

const std::string emojiProgram = EMOJI_PROGRAM;
const std::string smile = "\xF0\x9F\x98\x84\n";
const std::string frowning = "\xF0\x9F\x98\xA6\n";

struct CommandCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};

TEST(EmojiCommandTest, ArgumentVectorsGiveExactBytesAndStatus) {
    const std::string usage = expectedUsageListing();
    const std::string names = expectedCompletionList();
    const std::string longArg(100'000, 'x');
    const std::vector<CommandCase> cases = {
        {{}, usage, 0},
        {{"--help", "smile"}, usage, 0},
        {{"-help"}, usage, 0},
        {{"x-help", "-completion-list"}, usage, 0},
        {{"-HELP"}, "", 1},
        {{"help"}, "", 1},
        {{"-helpme"}, "", 1},
        {{"x-help-"}, "", 1},
        {{"smile", "-help"}, "", 1},
        {{"smile"}, smile, 0},
        {{":smile:"}, smile, 0},
        {{"smile:"}, "", 1},
        {{":smile"}, "", 1},
        {{"SMILE"}, "", 1},
        {{" smile"}, "", 1},
        {{"basecamp"}, "\n", 0},
        {{"hash"}, "#\xEF\xB8\x8F\xE2\x83\xA3\n", 0},
        {{"+1"}, "\xF0\x9F\x91\x8D\n", 0},
        {{"-1"}, "\xF0\x9F\x91\x8E\n", 0},
        {{":c"}, "", 1},
        {{":smile:x"}, "", 1},
        {{"-a", "smile"}, smile, 0},
        {{"-a", "a"}, "\xF0\x9F\x85\xB0\xEF\xB8\x8F\n", 0},
        {{"-a", "x"}, "\xE2\x9D\x8C\n", 0},
        {{"smile", "-a"}, smile, 0},
        {{"-a", "smi"}, "\xF0\x9F\x98\x99\n", 0},
        {{"-a", ":smi"}, smile, 0},
        {{"-a", "smile:"}, smile, 0},
        {{"-a", "-a", "smile:"}, smile, 0},
        {{"-a", "no_key_has_this"}, "", 1},
        {{"-a"}, "\xF0\x9F\x91\x8D\n", 0},
        {{"-a", "basecamp"}, "\n", 0},
        {{"-a", "octoca"}, "\n", 0},
        {{"smi"}, "", 1},
        {{"-completion-list"}, names, 1},
        {{"-completion-list", "smile"}, names + smile, 0},
        {{"smile", "-completion-list"}, names + smile, 0},
        {{"-completion-list", "-completion-list"}, names + names, 1},
        {{"smile", "frowning"}, frowning, 0},
        {{"frowning", "smile"}, smile, 0},
        {{""}, "", 1},
        {{"smile", ""}, "", 1},
        {{"-x"}, "", 1},
        {{"--a"}, "", 1},
        {{"-all"}, "", 1},
        {{"-all", "thumbsu"}, "", 1},
        {{"-A", "thumbsu"}, "", 1},
        {{"-completion-listx"}, "", 1},
        {{"-completion"}, "", 1},
        {{"--completion-list"}, "", 1},
        {{"\xFF\xFE"}, "", 1},
        {{"-a", "\xF0\x9F"}, "", 1},
        {{longArg}, "", 1},
        {{"-a", longArg}, "", 1},
        {{longArg, "smile"}, smile, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& arg : c.args) shown.append("[").append(arg, 0, 20).append("]");
        const CommandResult result = runCommand(emojiProgram, c.args);
        EXPECT_EQ(result.status, c.status) << shown;
        EXPECT_TRUE(result.out == c.out) << shown << " wrote " << result.out.size() << " bytes";
        EXPECT_EQ(result.err, "") << shown;
    }
}

TEST(EmojiCommandTest, TwentyThousandArgumentsAreScannedToTheLast) {
    std::vector<std::string> args(19'999, "-a");
    args.emplace_back("smile:");
    const CommandResult result = runCommand(emojiProgram, args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, smile);
}

TEST(EmojiCommandTest, HighBytesAndLoneUtf8PrefixesAreQueriesThatMiss) {
    std::vector<std::string> queries;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        queries.emplace_back(1, static_cast<char>(byte));
    }
    for (const char* prefix : {"\xC3", "\xE2\x9C", "\xF0\x9F\x98", ":\xF0\x9F\x98:", "smile\xF0"}) {
        queries.emplace_back(prefix);
    }
    for (const auto& query : queries) {
        for (const bool approx : {false, true}) {
            const auto args =
                approx ? std::vector<std::string>{"-a", query} : std::vector<std::string>{query};
            const CommandResult result = runCommand(emojiProgram, args);
            EXPECT_EQ(result.status, 1) << "byte " << +static_cast<unsigned char>(query[0]);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "");
        }
    }
}

struct HostileCase {
    std::vector<std::string> args;
    int status;
};

// Writes that fail or go nowhere change neither the flow nor the status,
// and a reader that went away does not kill the program.
TEST(EmojiCommandTest, UnwritableStandardOutputKeepsTheStatus) {
    const std::vector<HostileCase> cases = {
        {{"smile"}, 0}, {{}, 0}, {{"-completion-list"}, 1}, {{"-completion-list", "smile"}, 0},
        {{"nope"}, 1},
    };
    for (const StdoutEnd end : {StdoutEnd::closed, StdoutEnd::full, StdoutEnd::readerGone}) {
        for (const auto& c : cases) {
            const std::string shown = "stdout end " + std::to_string(static_cast<int>(end)) + ", " +
                                      std::to_string(c.args.size()) + " args" +
                                      (c.args.empty() ? "" : ", " + c.args[0]);
            const CommandResult result = runCommand(emojiProgram, c.args, end);
            EXPECT_EQ(result.signal, 0) << shown;
            EXPECT_EQ(result.status, c.status) << shown;
            EXPECT_EQ(result.err, "") << shown;
        }
    }
}

// A write that fails for want of room (EAGAIN on a non-blocking pipe) loses
// only its own piece: the header does not fit, the next two lines do.
TEST(EmojiCommandTest, OutputGoesOnAfterAWriteFailsWithEagain) {
    const CommandResult result = runCommand(emojiProgram, {}, StdoutEnd::nearlyFull);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, ":+1: \xF0\x9F\x91\x8D\n:-1: \xF0\x9F\x91\x8E\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
