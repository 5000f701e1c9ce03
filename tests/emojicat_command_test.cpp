// The built emojicat program, end to end: files, standard input, options,
// errors, a full disk, a reader that goes away, a pipe fed line by line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_command.hpp"

namespace {

const std::string program = EMOJICAT_PROGRAM;
const std::string version = EMOJICAT_VERSION;
const std::string usage =
    "Usage: emojicat [-r] [--] [FILE...]\n"
    "Copy each FILE to standard output, turning every :code: into its emoji;\n"
    "with -r, turn every emoji into its :code:. With no FILE, or when FILE is -,\n"
    "read standard input.\n"
    "\n"
    "  -r         emoji to :code:\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the version and exit\n";

const std::string tada = "\U0001F389";
const std::string smile = "\U0001F604";

class EmojicatCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("emojicat_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        write("a", "one :tada:\n");
        write("b", "two :smile:");
        write("split1", "ends in :ta");
        write("split2", "da: here\n");
        write("emoji", "\U0001F44D ok\n");
        write("-r", ":tada:");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    [[nodiscard]] std::string path(const std::string& name) const { return dir / name; }

    // Runs emojicat in the test's directory, standard input from stdinFile.
    [[nodiscard]] CommandResult run(const std::vector<std::string>& args,
                                    const std::string& stdinFile = "/dev/null",
                                    StdoutEnd end = StdoutEnd::captured) const {
        std::vector<std::string> shellArgs = {
            "-c", "cd \"$1\" && exec <\"$2\" && shift 2 && exec \"$0\" \"$@\"", program,
            dir.string(), stdinFile};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        return runCommand("/bin/sh", shellArgs, end);
    }

    std::filesystem::path dir;
};

TEST_F(EmojicatCommandTest, FilesAndStandardInput) {
    struct Expected {
        std::vector<std::string> args;
        std::string in;
        std::string out;
    };
    const std::vector<Expected> cases = {
        {{"a", "b"}, "/dev/null", "one " + tada + "\ntwo " + smile},
        {{}, "a", "one " + tada + "\n"},
        {{"-"}, "a", "one " + tada + "\n"},
        {{"b", "-", "a"}, "emoji", "two " + smile + "\U0001F44D ok\none " + tada + "\n"},
        {{"split1", "split2"}, "/dev/null", "ends in " + tada + " here\n"},
        {{"-r", "emoji"}, "/dev/null", ":+1: ok\n"},
        {{"emoji", "-r"}, "/dev/null", ":+1: ok\n"},
        {{"-r"}, "emoji", ":+1: ok\n"},
        {{"--", "-r"}, "/dev/null", tada},
        {{"-r", "--", "-r", "emoji"}, "/dev/null", ":tada::+1: ok\n"},
    };
    for (const Expected& c : cases) {
        const CommandResult result = run(c.args, c.in);
        EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.err, "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(c.args);
    }
}

TEST_F(EmojicatCommandTest, UnreadableFilesAreReportedAndSkipped) {
    const CommandResult result = run({"a", "missing", ".", "b"});
    EXPECT_EQ(result.out, "one " + tada + "\ntwo " + smile);
    EXPECT_EQ(result.err,
              "emojicat: missing: No such file or directory\n"
              "emojicat: .: Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(EmojicatCommandTest, HelpVersionAndUnknownOptions) {
    struct Expected {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    };
    const std::vector<Expected> cases = {
        {{"-h"}, usage, "", 0},
        {{"--help", "missing"}, usage, "", 0},
        {{"a", "--help"}, usage, "", 0},
        {{"--version"}, "emojicat " + version + "\n", "", 0},
        {{"-x", "a"}, "", "emojicat: unknown option '-x'\n" + usage, 2},
        {{"--reverse"}, "", "emojicat: unknown option '--reverse'\n" + usage, 2},
        {{"-rh"}, "", "emojicat: unknown option '-rh'\n" + usage, 2},
        {{"--", "-h"}, "", "emojicat: -h: No such file or directory\n", 1},
    };
    for (const Expected& c : cases) {
        const CommandResult result = run(c.args);
        EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    }
}

TEST_F(EmojicatCommandTest, FailedWritesAreReported) {
    CommandResult full = run({"a"}, "/dev/null", StdoutEnd::full);
    EXPECT_EQ(full.err, "emojicat: write error: No space left on device\n");
    EXPECT_EQ(full.status, 1);

    // Long unchanged stretches go out as pieces of their own.
    write("large", std::string(4 << 20, 'x') + ":tada:\n");
    full = run({"large"}, "/dev/null", StdoutEnd::full);
    EXPECT_EQ(full.err, "emojicat: write error: No space left on device\n");
    EXPECT_EQ(full.status, 1);

    full = run({"--help"}, "/dev/null", StdoutEnd::full);
    EXPECT_EQ(full.err, "emojicat: write error: No space left on device\n");
    EXPECT_EQ(full.status, 1);

    const CommandResult closed = run({"a"}, "/dev/null", StdoutEnd::closed);
    EXPECT_EQ(closed.err, "emojicat: write error: Bad file descriptor\n");
    EXPECT_EQ(closed.status, 1);
}

// Like cat: ended by SIGPIPE, with no message, even when the signal was
// ignored by whoever started it.
TEST_F(EmojicatCommandTest, AReaderThatGoesAwayStopsItQuietly) {
    write("big", std::string(1 << 20, 'x'));
    for (const std::string ignore : {"", "trap '' PIPE; "}) {
        const CommandResult result =
            runCommand("/bin/sh", {"-c", ignore + "exec \"$0\" \"$1\"", program, path("big")},
                       StdoutEnd::readerGone);
        EXPECT_EQ(result.err, "") << ignore;
        EXPECT_EQ(result.signal, SIGPIPE) << ignore;
    }
}

TEST_F(EmojicatCommandTest, ALargeFileCrossesManyReads) {
    // Lines of 23 bytes: codes fall across every offset of the reads.
    std::string in;
    std::string want;
    for (int i = 0; i < 60'000; ++i) {
        in += "line :tada: and :+1:!\n";
        want += "line " + tada + " and \U0001F44D!\n";
    }
    write("large", in);
    EXPECT_EQ(run({"large"}).out, want);
    write("large_emoji", want);
    EXPECT_EQ(run({"-r", "large_emoji"}).out, in);
}

// On standard input the file is taken from where its offset stands, and the
// offset is left at its end, as a plain read would leave it.
TEST_F(EmojicatCommandTest, StandardInputIsReadFromItsOffsetToTheEnd) {
    std::string in;
    for (int i = 0; i < 100'000; ++i) in += "line :tada:\n";
    write("large", in);
    const CommandResult rest = runCommand(
        "/bin/sh", {"-c", "{ dd bs=5 count=1 of=/dev/null 2>/dev/null; \"$0\"; cat; } <\"$1\"",
                    program, path("large")});
    std::string want;
    for (int i = 0; i < 100'000; ++i) want += "line " + tada + "\n";
    EXPECT_EQ(rest.out, want.substr(5));
    EXPECT_EQ(rest.status, 0);
}

// A line written into a pipe comes out before the pipe is closed.
TEST_F(EmojicatCommandTest, OutputComesAsInputArrives) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);

    const auto readLine = [&] {
        std::string got;
        pollfd ready{fromChild[0], POLLIN, 0};
        while (got.find('\n') == std::string::npos && ::poll(&ready, 1, 20'000) == 1) {
            char buffer[256];
            const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    };
    const std::string first = "one :tada:\n";
    ASSERT_EQ(::write(toChild[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    EXPECT_EQ(readLine(), "one " + tada + "\n");
    const std::string second = "a code split :smi";
    ASSERT_EQ(::write(toChild[1], second.data(), second.size()),
              static_cast<ssize_t>(second.size()));
    const std::string third = "le: over two writes\n";
    ASSERT_EQ(::write(toChild[1], third.data(), third.size()), static_cast<ssize_t>(third.size()));
    EXPECT_EQ(readLine(), "a code split " + smile + " over two writes\n");

    ::close(toChild[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fromChild[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
