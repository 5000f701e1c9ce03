// The built emoji programs, end to end: exact bytes and exit statuses. Each
// test runs against the program the build installs and against the hosted
// one (emoji/main.cpp, bounds-checked), so that both entry points are tried
// whichever of them the build installs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "expected_output.hpp"
#include "run_command.hpp"

namespace {

struct CommandCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};

struct Program {
    std::string name;
    std::string path;
};

// Named in the test's name by its target alone.
void PrintTo(const Program& program, std::ostream* os) {
    *os << program.name;
}

class EmojiCommandTest : public testing::TestWithParam<Program> {
protected:
    CommandResult run(const std::vector<std::string>& args,
                      StdoutEnd stdoutEnd = StdoutEnd::captured) const {
        return runCommand(GetParam().path, args, stdoutEnd);
    }

    // Each case's exact output and status, and nothing on standard error. A
    // differing output is told by its size (a listing is 30 kB), standard
    // error by its start (a sanitizer's report runs to kilobytes).
    void expectCases(const std::vector<CommandCase>& cases) const {
        for (const auto& c : cases) {
            std::string shown;
            for (const auto& arg : c.args) shown.append("[").append(arg, 0, 40).append("]");
            const CommandResult result = run(c.args);
            EXPECT_EQ(result.signal, 0) << shown;
            EXPECT_EQ(result.status, c.status) << shown;
            EXPECT_TRUE(result.out == c.out) << shown << " wrote " << result.out.size() << " bytes";
            EXPECT_TRUE(result.err.empty()) << shown << " wrote to standard error: "
                                            << result.err.substr(0, 400);
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Built, EmojiCommandTest,
                         testing::Values(Program{"emoji", EMOJI_PROGRAM},
                                         Program{"emoji_hosted", EMOJI_HOSTED_PROGRAM}),
                         [](const testing::TestParamInfo<Program>& info) { return info.param.name; });

const std::string smile = "\xF0\x9F\x98\x84\n";
const std::string frowning = "\xF0\x9F\x98\xA6\n";

TEST_P(EmojiCommandTest, ArgumentVectorsGiveExactBytesAndStatus) {
    const std::string usage = expectedUsageListing();
    const std::string names = expectedCompletionList();
    const std::string longArg(100'000, 'x');
    expectCases({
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
    });
}

// The colons are added in a buffer as long as the longest key, 38 bytes: the
// 36-byte name that fills it is found, and names one or more bytes longer
// (with or without a colon at one end) miss without a byte written past it.
TEST_P(EmojiCommandTest, NamesAroundTheLongestKeyAreLookedUpWithinBounds) {
    const std::string longest = "south_georgia_south_sandwich_islands";
    const std::string flagGs = "\xF0\x9F\x87\xAC\xF0\x9F\x87\xB8\n";  // U+1F1EC U+1F1F8
    expectCases({
        {{longest}, flagGs, 0},
        {{":" + longest + ":"}, flagGs, 0},
        {{"-a", longest}, flagGs, 0},
        {{longest.substr(1)}, "", 1},
        {{"-a", longest.substr(1)}, flagGs, 0},
        {{longest + "x"}, "", 1},
        {{"x" + longest}, "", 1},
        {{"-a", longest + "x"}, "", 1},
        {{longest + "x", "-a"}, "", 1},
        {{":" + longest}, "", 1},
        {{longest + ":"}, "", 1},
        {{longest + "xx"}, "", 1},
        {{longest + "xxx"}, "", 1},
        {{":" + longest + "x:"}, "", 1},
        {{longest + "x", longest}, flagGs, 0},
        {{std::string(37, 'x')}, "", 1},
    });
}

TEST_P(EmojiCommandTest, TwentyThousandArgumentsAreScannedToTheLast) {
    std::vector<std::string> args(19'999, "-a");
    args.emplace_back("smile:");
    const CommandResult result = run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, smile);
}

TEST_P(EmojiCommandTest, HighBytesAndLoneUtf8PrefixesAreQueriesThatMiss) {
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
            const CommandResult result = run(args);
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
TEST_P(EmojiCommandTest, UnwritableStandardOutputKeepsTheStatus) {
    const std::vector<HostileCase> cases = {
        {{"smile"}, 0}, {{}, 0}, {{"-completion-list"}, 1}, {{"-completion-list", "smile"}, 0},
        {{"nope"}, 1},
    };
    for (const StdoutEnd end : {StdoutEnd::closed, StdoutEnd::full, StdoutEnd::readerGone}) {
        for (const auto& c : cases) {
            const std::string shown = "stdout end " + std::to_string(static_cast<int>(end)) + ", " +
                                      std::to_string(c.args.size()) + " args" +
                                      (c.args.empty() ? "" : ", " + c.args[0]);
            const CommandResult result = run(c.args, end);
            EXPECT_EQ(result.signal, 0) << shown;
            EXPECT_EQ(result.status, c.status) << shown;
            EXPECT_EQ(result.err, "") << shown;
        }
    }
}

// A write that fails for want of room (EAGAIN on a non-blocking pipe) loses
// only its own piece: the header does not fit, the next two lines do.
TEST_P(EmojiCommandTest, OutputGoesOnAfterAWriteFailsWithEagain) {
    const CommandResult result = run({}, StdoutEnd::nearlyFull);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, ":+1: \xF0\x9F\x91\x8D\n:-1: \xF0\x9F\x91\x8E\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
