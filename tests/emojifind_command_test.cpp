// The built emojifind program, end to end, in a clean environment of the
// test's own: the output's form, exit statuses, options and their errors,
// languages from the environment, tones, the recorded picks.
#include <gtest/gtest.h>
#include <unicode/uvernum.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codemap/known_emoji.hpp"
#include "run_command.hpp"

namespace {

const std::string program = EMOJIFIND_PROGRAM;
const std::string version = EMOJIFIND_VERSION;
const std::string usageFirstLine = "Usage: emojifind [-n N] [-l LANG] [-t TONE] [--] [WORD...]\n";

bool cldrInstalled() {
    return std::filesystem::exists("/usr/share/unicode/cldr/common/annotations/de.xml");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> split;
    std::istringstream in{text};
    for (std::string line; std::getline(in, line);) split.push_back(line);
    return split;
}

std::string firstField(const std::string& line) {
    return line.substr(0, line.find('\t'));
}

class EmojifindCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() /
               ("emojifind_command_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    // Runs emojifind with only HOME and the given variables set.
    [[nodiscard]] CommandResult run(const std::vector<std::string>& args,
                                    const std::vector<std::string>& environment = {},
                                    StdoutEnd end = StdoutEnd::captured) const {
        std::vector<std::string> envArgs{"-i", "HOME=" + home.string()};
        envArgs.insert(envArgs.end(), environment.begin(), environment.end());
        envArgs.push_back(program);
        envArgs.insert(envArgs.end(), args.begin(), args.end());
        return runCommand("/usr/bin/env", envArgs, end);
    }
    [[nodiscard]] std::string first(const std::vector<std::string>& args,
                                    const std::vector<std::string>& environment = {}) const {
        const CommandResult result = run(args, environment);
        const std::vector<std::string> found = lines(result.out);
        return found.empty() ? std::string{} : found.front();
    }

    std::filesystem::path home;
};

TEST_F(EmojifindCommandTest, OneLinePerEmojiBestFirst) {
    const CommandResult result = run({"heart"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> found = lines(result.out);
    ASSERT_GT(found.size(), 3U);
    EXPECT_EQ(found[0], "\u2764\uFE0F\t:heart:\tred heart");
    for (const std::string& line : found) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
        EXPECT_TRUE(line.find("\t:") != std::string::npos) << line;
    }
    EXPECT_EQ(run({"-n", "2", "heart"}).out, found[0] + "\n" + found[1] + "\n");
    EXPECT_EQ(run({"-n2", "heart"}).out, found[0] + "\n" + found[1] + "\n");
    EXPECT_EQ(run({"heart", "-n", "2"}).out, found[0] + "\n" + found[1] + "\n");
    // The first code in name order: :+1: before :thumbsup:.
    EXPECT_EQ(first({"thumbs", "up"}), "\U0001F44D\t:+1:\tthumbs up");
    EXPECT_EQ(first({"--", "-1"}), "\U0001F44E\t:-1:\tthumbs down");
}

TEST_F(EmojifindCommandTest, WithoutWordsEveryEmojiInUnicodeOrder) {
    const CommandResult result = run({});
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> found = lines(result.out);
    std::set<std::string_view> known;
    for (const codemap::EmojiRow& row : codemap::knownEmojiRows) {
        if (!row.value.empty()) known.insert(row.value);
    }
    ASSERT_EQ(found.size(), known.size());
    std::set<std::string> listed;
    std::optional<std::uint16_t> previous;
    for (const std::string& line : found) {
        const std::string emoji = firstField(line);
        listed.insert(emoji);
        const std::optional<std::uint16_t> order = codemap::emojiOrder(emoji);
        ASSERT_TRUE(order) << line;
        if (previous) {
            EXPECT_LT(*previous, *order) << line;
        }
        previous = order;
    }
    EXPECT_EQ(listed.size(), known.size());
    EXPECT_EQ(found[0], "\U0001F600\t:grinning:\tgrinning face");
}

TEST_F(EmojifindCommandTest, ExitStatusesAndErrors) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int status;
        std::string errStart;  // what standard error begins with
        bool usage;            // and whether the usage follows
    };
    const std::vector<Case> cases = {
        {{"heart"}, {}, 0, "", false},
        {{"qqqxyzzy"}, {}, 1, "", false},
        {{"heart", "qqqxyzzy"}, {}, 1, "", false},
        {{"-x"}, {}, 2, "emojifind: unknown option '-x'\n", true},
        {{"--tone", "dark"}, {}, 2, "emojifind: unknown option '--tone'\n", true},
        {{"-n"}, {}, 2, "emojifind: option '-n' needs a value\n", true},
        {{"-n", "many", "heart"}, {}, 2, "emojifind: -n needs a number of lines, not 'many'\n", true},
        {{"heart", "-l"}, {}, 2, "emojifind: option '-l' needs a value\n", true},
        {{"-t", "purple", "heart"}, {}, 2, "emojifind: unknown skin tone 'purple'", false},
        {{"heart"}, {"EMOJI_SKIN_TONE=6"}, 2, "emojifind: unknown skin tone '6'", false},
        {{"-l", "xx", "heart"}, {}, 0, "", false},
        {{"--record", "\U0001F431"}, {}, 0, "", false},
        {{"--record", "no emoji"}, {}, 0, "", false},
    };
    for (const Case& c : cases) {
        const CommandResult result = run(c.args, c.environment);
        const std::string what = c.args.front();
        EXPECT_EQ(result.status, c.status) << what;
        EXPECT_TRUE(result.err.starts_with(c.errStart)) << what << ": " << result.err;
        EXPECT_EQ(result.err.find(usageFirstLine) != std::string::npos, c.usage) << what;
        if (c.status != 0) {
            EXPECT_EQ(result.out, "") << what;
        }
    }
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(usageFirstLine));
    EXPECT_EQ(run({"-h", "heart"}).out, help.out);
    EXPECT_EQ(run({"--version"}).out, "emojifind " + version + "\n");
}

TEST_F(EmojifindCommandTest, FailedWritesAndAReaderThatGoes) {
    const CommandResult full = run({"heart"}, {}, StdoutEnd::full);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "emojifind: write error: No space left on device\n");
    const CommandResult gone = run({}, {}, StdoutEnd::readerGone);
    EXPECT_EQ(gone.err, "");
    EXPECT_EQ(gone.signal, SIGPIPE);
}

TEST_F(EmojifindCommandTest, LanguagesFromTheEnvironment) {
    if (!cldrInstalled()) GTEST_SKIP() << "needs Debian's unicode-cldr-core";
    const std::string germanCat = "\U0001F408\t:cat2:\tKatze";
    const std::string frenchCat = "\U0001F408\t:cat2:\tchat";
    EXPECT_EQ(first({"-n", "1", "Katze"}, {"LANG=de_DE.UTF-8"}), germanCat);
    EXPECT_EQ(first({"Katze"}, {"LC_MESSAGES=de_AT.UTF-8", "LANG=fr_FR.UTF-8"}), germanCat);
    EXPECT_EQ(first({"Katze"}, {"LC_ALL=de_DE.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"}), germanCat);
    EXPECT_EQ(first({"chat"}, {"LANGUAGE=fr:de", "LC_ALL=de_DE.UTF-8"}), frenchCat);
    // The second language of LANGUAGE is searched too, after the first.
    EXPECT_EQ(first({"Katze"}, {"LANGUAGE=fr:de"}), "\U0001F408\t:cat2:\tchat");
    EXPECT_EQ(first({"-l", "de", "Katze"}, {"LANG=fr_FR.UTF-8"}), germanCat);
    // English is always searched, and shown where nothing else matched.
    EXPECT_EQ(first({"laptop"}, {"LANG=de_DE.UTF-8"}), "\U0001F4BB\t:computer:\tLaptop");
    // Another CLDR tree, or none: English, quietly.
    const CommandResult none = run({"cat"}, {"LANG=de_DE.UTF-8", "EMOJI_CLDR_DIR=" + home.string()});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(lines(none.out).front(), "\U0001F431\t:cat:\tcat face");
}

// The second run reads the catalog that the first one cached, and answers
// alike, also for words that only the collator folds.
TEST_F(EmojifindCommandTest, CachedCatalogAnswersAlike) {
    const std::vector<std::vector<std::string>> queries = {
        {"-n", "5", "heart"}, {"-n", "5", "fusée"}, {"-n", "5", "cœur"}, {"-n", "5", "\U0001F431"}, {"-n", "5", "ile"},
    };
    for (const std::string language : {"en", "fr", "de"}) {
        if (language != "en" && !cldrInstalled()) continue;
        std::vector<std::string> firstRun;
        for (const auto& query : queries) firstRun.push_back(run(query, {"LANGUAGE=" + language}).out);
        ASSERT_TRUE(std::filesystem::exists(home / ".cache" / "emoji" / ("find-" + language + ".cache")))
            << language;
        for (std::size_t at = 0; at < queries.size(); ++at) {
            EXPECT_EQ(run(queries[at], {"LANGUAGE=" + language}).out, firstRun[at]) << language << " " << queries[at][2];
        }
    }
    if (cldrInstalled()) {
        EXPECT_EQ(first({"-n", "1", "fusée"}, {"LANGUAGE=fr"}), "\U0001F680\t:rocket:\tfusée");
    }
}

// A CLDR file that could not be read is read once it can be: chmod leaves
// its size, time and inode as they were, and the catalog cached without it
// is remade all the same.
TEST_F(EmojifindCommandTest, AFileMadeReadableIsRead) {
    const std::filesystem::path file = home / "cldr" / "annotations" / "de.xml";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream{file} << "<ldml><annotations><annotation cp=\"\U0001F431\" type=\"tts\">"
                           "Mieze</annotation></annotations></ldml>\n";
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Root reads any file; here it runs without the capabilities that let it.
    std::vector<std::string> command{"/usr/bin/env",
                                     "-i",
                                     "HOME=" + home.string(),
                                     "EMOJI_CLDR_DIR=" + (home / "cldr").string(),
                                     program,
                                     "-l",
                                     "de",
                                     "Mieze"};
    if (::geteuid() == 0)
        command.insert(command.begin(),
                       {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"});
    const auto mieze = [&command] {
        return runCommand(command.front(), {command.begin() + 1, command.end()});
    };
    const CommandResult unreadable = mieze();
    if (unreadable.status != 1 || !unreadable.err.empty())
        GTEST_SKIP() << "the file stays readable, or setpriv failed: " << unreadable.err;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(mieze().out, "\U0001F431\t:cat:\tMieze\n");
}

// Under a limit on the size of the files it writes (ulimit -f) that the
// cache and the history pass, it leaves them unwritten, as any it cannot
// write: a write past the limit would end it with SIGXFSZ, before its answer,
// and leave its temporary file behind.
TEST_F(EmojifindCommandTest, AFileSizeLimitLeavesTheCacheAndHistoryUnwritten) {
    const auto limited = [this](const std::vector<std::string>& args) {
        std::vector<std::string> script{"-c",
                                        "ulimit -f 0 && exec \"$0\" \"$@\"",
                                        "/usr/bin/env",
                                        "-i",
                                        "HOME=" + home.string(),
                                        program};
        script.insert(script.end(), args.begin(), args.end());
        return runCommand("/bin/sh", script);
    };
    const CommandResult found = limited({"-n", "1", "happy"});
    EXPECT_EQ(found.out, "\U0001F600\t:grinning:\tgrinning face\n");
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(limited({"--record", "\U0001F431"}).status, 0);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (!entry.is_directory()) files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::set<std::string>{"history.lock"});
}

// A run that cannot load ICU's collator (here an empty file in its place;
// also a run short of memory) folds by ASCII case alone: what it folded must
// not be cached for the runs that fold with the collator.
TEST_F(EmojifindCommandTest, NoCatalogIsCachedWithoutTheCollator) {
    const std::filesystem::path libraries = home / "lib";
    std::filesystem::create_directories(libraries);
    std::ofstream{libraries / ("libicui18n.so." U_ICU_VERSION_SHORT)};
    EXPECT_EQ(firstField(first({"-n", "1", "happy"}, {"LD_LIBRARY_PATH=" + libraries.string()})),
              "\U0001F600");
    EXPECT_EQ(firstField(first({"-n", "1", "happy"})), "\U0001F600");
}

// Under a limit on its address space it answers, or says that memory is
// short and exits 1: never an abort. It runs without a cache, which would
// take less memory after the first answer.
TEST_F(EmojifindCommandTest, OutOfMemoryIsReported) {
    if (sanitized) GTEST_SKIP() << "a sanitizer's run-time or an emulator needs more address space";
    const auto limited = [](int kibibytes, const std::vector<std::string>& args) {
        std::vector<std::string> command{"/usr/bin/env", "-i", program};
        command.insert(command.end(), args.begin(), args.end());
        return runUnderAddressLimit(kibibytes, command);
    };
    // Below some limit the program cannot even start: its libraries are large.
    int start = 8000;
    while (start < 400000 && limited(start, {"--version"}).status != 0) start += 1000;
    ASSERT_LT(start, 400000);
    int outOfMemory = 0;
    for (int kibibytes = start; kibibytes <= start + 12000; kibibytes += 250) {
        const CommandResult result = limited(kibibytes, {"-n", "1", "happy"});
        if (result.status == 0) {
            EXPECT_EQ(result.out, "\U0001F600\t:grinning:\tgrinning face\n") << kibibytes;
            EXPECT_EQ(result.err, "") << kibibytes;
        } else {
            ++outOfMemory;
            EXPECT_EQ(result.out, "") << kibibytes;
            EXPECT_EQ(result.err, "emojifind: out of memory\n") << kibibytes;
            EXPECT_EQ(result.status, 1) << kibibytes;
        }
    }
    EXPECT_GT(outOfMemory, 0);
}

TEST_F(EmojifindCommandTest, SkinTone) {
    EXPECT_EQ(first({"-t", "medium", "thumbs", "up"}), "\U0001F44D\U0001F3FD\t:+1:\tthumbs up");
    EXPECT_EQ(first({"wave"}, {"EMOJI_SKIN_TONE=dark"}), "\U0001F44B\U0001F3FF\t:wave:\twaving hand");
    EXPECT_EQ(first({"-t", "1", "wave"}, {"EMOJI_SKIN_TONE=dark"}), "\U0001F44B\U0001F3FB\t:wave:\twaving hand");
    EXPECT_EQ(first({"-t", "light", "heart"}), "\u2764\uFE0F\t:heart:\tred heart");
}

TEST_F(EmojifindCommandTest, RecordedPicksComeFirst) {
    const std::filesystem::path state = home / ".local" / "state" / "emoji" / "history";
    ASSERT_EQ(run({"--record", "\U0001F44D\U0001F3FD"}).status, 0);
    ASSERT_EQ(run({"--record", "\U0001F431"}).status, 0);
    std::ifstream in{state, std::ios::binary};
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>{in}, {}), "\U0001F44D\n\U0001F431\n");
    const std::vector<std::string> listed = lines(run({"-n", "3"}).out);
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(firstField(listed[0]), "\U0001F431");  // picked as often, but later
    EXPECT_EQ(firstField(listed[1]), "\U0001F44D");
    EXPECT_EQ(firstField(listed[2]), "\U0001F600");

    // XDG_STATE_HOME moves the file; EMOJI_HISTORY=off leaves it alone.
    const std::filesystem::path elsewhere = home / "state";
    ASSERT_EQ(run({"--record", "\U0001F600"}, {"XDG_STATE_HOME=" + elsewhere.string()}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "emoji" / "history"));
    ASSERT_EQ(run({"--record", "\U0001F600"}, {"EMOJI_HISTORY=off"}).status, 0);
    EXPECT_EQ(firstField(lines(run({"-n", "1"}, {"EMOJI_HISTORY=off"}).out).front()), "\U0001F600");
    std::ifstream again{state, std::ios::binary};
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>{again}, {}), "\U0001F44D\n\U0001F431\n");
}

}  // namespace
