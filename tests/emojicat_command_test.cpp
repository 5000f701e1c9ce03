// The built emojicat program, end to end: files, standard input, options,
// errors, a full disk, a reader that goes away, a pipe fed line by line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_command.hpp"

namespace {

// How much address space the program takes before it starts: linked
// dynamically, it maps the shared libraries first.
#ifdef EMOJICAT_LINKED_DYNAMICALLY
constexpr int startsWithin = 8000;
#else
constexpr int startsWithin = 4000;
#endif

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

// Compares two texts, which may be megabytes long: a difference is reported
// by its offset and a few bytes around it, never by the whole texts.
::testing::AssertionResult sameText(std::string_view got, std::string_view want) {
    if (got == want) return ::testing::AssertionSuccess();
    const auto [differs, unused] = std::ranges::mismatch(got, want);
    const auto offset = static_cast<std::size_t>(differs - got.begin());
    const std::size_t from = offset < 16 ? 0 : offset - 16;
    return ::testing::AssertionFailure()
           << "sizes " << got.size() << " and " << want.size() << ", first difference at offset "
           << offset << ": got " << ::testing::PrintToString(std::string{got.substr(from, 48)})
           << ", want " << ::testing::PrintToString(std::string{want.substr(from, 48)});
}

TEST(SameTextTest, ALargeDifferenceIsReportedInShort) {
    const std::string want(4 << 20, 'x');
    std::string got = want;
    got[3'000'000] = 'y';
    const ::testing::AssertionResult result = sameText(got, want);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string_view{result.message()}.find("offset 3000000"), std::string_view::npos);
    EXPECT_LT(std::string_view{result.message()}.size(), 400U) << result.message();
    EXPECT_FALSE(sameText(want + "z", want));
    EXPECT_TRUE(sameText(want, want));
}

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
        write("heart", "I \u2764\uFE0F");
        write("fire", "\u200D\U0001F525\n");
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
        // The end of a file is no pause: the emoji goes on in the next file.
        {{"-r", "heart", "fire"}, "/dev/null", "I :heart_on_fire:\n"},
        {{"-r", "-", "fire"}, "heart", "I :heart_on_fire:\n"},
    };
    for (const Expected& c : cases) {
        const CommandResult result = run(c.args, c.in);
        EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.err, "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(c.args);
    }
}

TEST_F(EmojicatCommandTest, UnreadableFilesAreReportedAndSkipped) {
    // A path through a regular file fails for root too.
    const CommandResult result = run({"a", "missing", ".", "a/x", "b"});
    EXPECT_EQ(result.out, "one " + tada + "\ntwo " + smile);
    EXPECT_EQ(result.err,
              "emojicat: missing: No such file or directory\n"
              "emojicat: .: Is a directory\n"
              "emojicat: a/x: Not a directory\n");
    EXPECT_EQ(result.status, 1);
}

// Standard output and error together: each message stands after all that
// was read before it, the held-back end of the file before too.
TEST_F(EmojicatCommandTest, MessagesFollowWhatWasReadBefore) {
    struct Expected {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Expected> cases = {
        {{"split1", "missing", "split2"},
         "ends in :taemojicat: missing: No such file or directory\nda: here\n"},
        {{"split1", ".", "split2"}, "ends in :taemojicat: .: Is a directory\nda: here\n"},
    };
    for (const Expected& c : cases) {
        std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec \"$0\" \"$@\" 2>&1",
                                         program, dir.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = runCommand("/bin/sh", args);
        EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, 1) << ::testing::PrintToString(c.args);
    }
}

// A file that is also the output, with bytes still to read, would grow as
// fast as it is read: it is reported and left as it was, and the other files
// are converted. (The limit on the file's size stops a run that loops.)
TEST_F(EmojicatCommandTest, TheOutputFileIsNotReadFrom) {
    struct Expected {
        std::string redirections;  // of standard input and output, to the file "out"
        std::vector<std::string> args;
        std::string err;
        int status;
        std::string out;  // what the file holds afterwards
    };
    const std::string message = ": input file is output file\n";
    const std::string before = "two :smile:\n";
    const std::vector<Expected> cases = {
        {"<out >>out", {"out", "a"}, "emojicat: out" + message, 1, before + "one " + tada + "\n"},
        {"<out >>out", {"-r", "-", "a"}, "emojicat: -" + message, 1, before + "one :tada:\n"},
        {"1<>out", {"out"}, "emojicat: out" + message, 1, before},
        {">out", {"out", "a"}, "", 0, "one " + tada + "\n"},
    };
    for (const Expected& c : cases) {
        write("out", before);
        std::vector<std::string> args = {
            "-c", "cd \"$1\" && shift && ulimit -f 64 && exec \"$0\" \"$@\" " + c.redirections,
            program, dir.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = runCommand("/bin/sh", args);
        EXPECT_EQ(result.err, c.err) << c.redirections;
        EXPECT_EQ(result.status, c.status) << c.redirections;
        std::ifstream file(path("out"), std::ios::binary);
        EXPECT_TRUE(sameText(std::string{std::istreambuf_iterator<char>{file}, {}}, c.out))
            << c.redirections;
    }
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
        {{"--help", "-x"}, usage, "", 0},
        {{"-h", "--version", "-r"}, usage, "", 0},
        {{"--version", "--help"}, "emojicat " + version + "\n", "", 0},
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

    // A closed output fails even when there is nothing to write, as with cat.
    for (const char* file : {"a", "/dev/null"}) {
        const CommandResult closed = run({file}, "/dev/null", StdoutEnd::closed);
        EXPECT_EQ(closed.err, "emojicat: write error: Bad file descriptor\n") << file;
        EXPECT_EQ(closed.status, 1) << file;
    }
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
    EXPECT_TRUE(sameText(run({"large"}).out, want));
    write("large_emoji", want);
    EXPECT_TRUE(sameText(run({"-r", "large_emoji"}).out, in));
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
    EXPECT_TRUE(sameText(rest.out, std::string_view{want}.substr(5)));
    EXPECT_EQ(rest.status, 0);
}

// What each write into a pipe brings comes out before the next write, but
// for what may still grow into a code or an emoji; an emoji that ends in
// U+FE0F is complete at the end of a write.
TEST_F(EmojicatCommandTest, OutputComesAsInputArrives) {
    struct Exchange {
        std::string write;
        std::string read;  // what must come out before the next write
    };
    struct Session {
        std::vector<std::string> args;
        std::vector<Exchange> exchanges;
    };
    const std::vector<Session> sessions = {
        {{},
         {{"one :tada:\n", "one " + tada + "\n"},
          {"a code split :smi", "a code split "},
          {"le: over two writes\n", smile + " over two writes\n"}}},
        {{"-r"},
         {{"I \u2764\uFE0F", "I :heart:"},
          {" NY \U0001F389\uFE0F", " NY :tada:"},
          {" 1", " "},
          {"\u20E3 \U0001F44D", ":one: "},
          {"\n", ":+1:\n"}}},
    };
    for (const Session& session : sessions) {
        int toChild[2];
        int fromChild[2];
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(fromChild), 0);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& arg : session.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            for (int fd = 3; fd < 64; ++fd) ::close(fd);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);

        // Reads until `want` has come, or for 20 seconds.
        const auto readUpTo = [&](const std::string& want) {
            std::string got;
            pollfd ready{fromChild[0], POLLIN, 0};
            while (got.size() < want.size() && ::poll(&ready, 1, 20'000) == 1) {
                char buffer[256];
                const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
                if (n <= 0) break;
                got.append(buffer, static_cast<std::size_t>(n));
            }
            return got;
        };
        for (const Exchange& exchange : session.exchanges) {
            ASSERT_EQ(::write(toChild[1], exchange.write.data(), exchange.write.size()),
                      static_cast<ssize_t>(exchange.write.size()));
            EXPECT_EQ(readUpTo(exchange.read), exchange.read) << exchange.write;
        }
        ::close(toChild[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fromChild[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// A pipe that another process has made non-blocking is waited for, as a
// blocking one is: the output of a file that outgrows the pipe while it is
// read slowly, then standard input that is written only after that.
TEST_F(EmojicatCommandTest, NonBlockingPipesAreWaitedFor) {
    const std::string big(1 << 20, 'x');
    write("big", big);
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe2(toChild, O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(fromChild, O_NONBLOCK), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        ::execl(program.c_str(), program.c_str(), path("big").c_str(), "-", nullptr);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    std::string got;
    bool written = false;
    pollfd ready{fromChild[0], POLLIN, 0};
    while (::poll(&ready, 1, 20'000) == 1) {
        char buffer[4096];
        const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
        if (!written && got.size() == big.size()) {
            ASSERT_EQ(::write(toChild[1], ":tada:\n", 7), 7);
            ::close(toChild[1]);
            written = true;
        }
    }
    if (!written) ::close(toChild[1]);
    ::close(fromChild[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(sameText(got, big + tada + "\n"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Runs emojicat with SIGPIPE blocked, ignored or both by the parent, its
// standard output a pipe that nobody reads.
int endingSignal(const std::vector<std::string>& args, bool block, bool ignore) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    ::close(out[0]);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &pipeSignal, nullptr);
        std::signal(SIGPIPE, ignore ? SIG_IGN : SIG_DFL);
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);  // a message would show as status 1 instead
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST_F(EmojicatCommandTest, SigpipeEndsItWhateverTheParentDid) {
    write("big", std::string(1 << 20, 'x'));
    for (const auto& [block, ignore] : {std::pair{true, false}, {false, true}, {true, true}}) {
        EXPECT_EQ(endingSignal({path("big")}, block, ignore), SIGPIPE)
            << "blocked " << block << ", ignored " << ignore;
        EXPECT_EQ(endingSignal({"--help"}, block, ignore), SIGPIPE)
            << "blocked " << block << ", ignored " << ignore;
    }
}

// Every file is closed once read: far more files than the process may have
// open at once are all converted.
TEST_F(EmojicatCommandTest, MoreFilesThanTheOpenFileLimit) {
    std::vector<std::string> args = {"-c", "ulimit -n 32 && exec \"$0\" \"$@\"", program};
    std::string want;
    for (int i = 0; i < 300; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        write(name, name + " :tada:\n");
        args.push_back(path(name));
        want += name + " " + tada + "\n";
    }
    const CommandResult result = runCommand("/bin/sh", args);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(sameText(result.out, want))
        << "the output stops after " << std::ranges::count(result.out, '\n') << " files";
    EXPECT_EQ(result.status, 0);
}

// Under a limit on its address space it converts, or says that memory is
// short and exits 1: never an abort. 4000 KiB more than it takes to start
// is plenty.
TEST_F(EmojicatCommandTest, OutOfMemoryIsReported) {
    if (sanitized) GTEST_SKIP() << "a sanitizer's run-time or an emulator needs more address space";
    // Below some limit the program cannot even start.
    int start = 1000;
    while (start < startsWithin && runUnderAddressLimit(start, {program, "--version"}).status != 0)
        start += 250;
    EXPECT_LT(start, startsWithin);
    int outOfMemory = 0;
    for (int kibibytes = start; kibibytes <= start + 4000; kibibytes += 250) {
        const CommandResult result = runUnderAddressLimit(kibibytes, {program, path("a")});
        if (result.status == 0) {
            EXPECT_EQ(result.out, "one " + tada + "\n") << kibibytes;
            EXPECT_EQ(result.err, "") << kibibytes;
        } else {
            ++outOfMemory;
            EXPECT_EQ(result.out, "") << kibibytes;
            EXPECT_EQ(result.err, "emojicat: out of memory\n") << kibibytes;
            EXPECT_EQ(result.status, 1) << kibibytes;
            EXPECT_LT(kibibytes, start + 4000);
        }
    }
    EXPECT_GT(outOfMemory, 0);
}

// What was read before a read error is converted and written first, the
// held-back end too, then the message, then the next file. A terminal whose
// other side has closed gives EIO once its input is read.
TEST_F(EmojicatCommandTest, AReadErrorComesAfterWhatWasRead) {
    struct Expected {
        std::vector<std::string> args;
        std::string typed;
        std::string out;  // standard output and error together
    };
    const std::vector<Expected> cases = {
        {{"-", "b"},
         "one :tada:\nsplit :ta",
         "one " + tada + "\nsplit :taemojicat: -: Input/output error\ntwo " + smile},
        {{"-r", "-", "emoji"},
         "1\U0001F389 I \u2764",
         "1:tada: I \u2764emojicat: -: Input/output error\n:+1: ok\n"},
    };
    for (const Expected& c : cases) {
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const int other = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
        ASSERT_GE(other, 0);
        termios raw{};
        ASSERT_EQ(::tcgetattr(other, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(other, TCSANOW, &raw), 0);
        ASSERT_EQ(::write(other, c.typed.data(), c.typed.size()),
                  static_cast<ssize_t>(c.typed.size()));
        ::close(other);

        std::vector<std::string> args = {"-c", "cd \"$1\" && shift && exec \"$0\" \"$@\" 2>&1",
                                         program, dir.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pid_t saved = ::dup(STDIN_FILENO);
        ::dup2(terminal, STDIN_FILENO);
        const CommandResult result = runCommand("/bin/sh", args);
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        ::close(terminal);
        EXPECT_EQ(result.out, c.out) << c.typed;
        EXPECT_EQ(result.status, 1) << c.typed;
    }
}

}  // namespace
