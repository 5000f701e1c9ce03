// MIT licence: see LICENSE.
#include "emojifind/command.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "emojifind/cache.hpp"
#include "emojifind/history.hpp"
#include "emojifind/languages.hpp"
#include "emojifind/tone.hpp"

namespace emojifind {
namespace {

constexpr std::string_view defaultCldrDir = "/usr/share/unicode/cldr/common";

constexpr std::string_view usage =
    "Usage: emojifind [-n N] [-l LANG] [-t TONE] [--] [WORD...]\n"
    "       emojifind --record EMOJI\n"
    "Find the emoji whose short codes, names or keywords match every WORD, best\n"
    "first, in the language of the environment and in English; write each as\n"
    "EMOJI<TAB>:code:<TAB>name. With no WORD, list every emoji.\n"
    "\n"
    "  -n N            write at most N lines\n"
    "  -l LANG         search in LANG (a CLDR locale such as de or fr_CA)\n"
    "  -t TONE         skin tone: light, medium-light, medium, medium-dark, dark, or 1 to 5\n"
    "  --record EMOJI  record EMOJI as picked, for the ranking, and exit\n"
    "  -h, --help      show this help and exit\n"
    "  --version       show the version and exit\n";

// An unset variable and an empty one both give an empty view. It points into the environment, so
// it holds only while that variable is left unchanged.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view{value} : std::string_view{};
}

// The whole text must be the number: "5x", "-5", an empty text and a number too large for size_t
// all give nothing, while "0" is accepted.
std::optional<std::size_t> parseCount(std::string_view text) {
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return count;
}

// Starts from fresh options, so whatever was parsed before the bad one is dropped.
Options badOption(std::string message) {
    Options options;
    options.request = cli::Request{cli::Request::badOption, std::move(message)};
    return options;
}

}  // namespace

const cli::Command command{"emojifind", EMOJIFIND_VERSION, usage};

// Reads from left to right and stops at the first help, version or bad option, so "-n x --help"
// reports the bad number. The views in the result point into args, which must outlive it.
Options parseOptions(std::span<const char* const> args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view word{args[at]};
        // An empty argument and a lone "-" are words too, and after "--" so is everything else.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            options.words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help") {
            options.request = cli::Request{cli::Request::help, {}};
            return options;
        }
        if (word == "--version") {
            options.request = cli::Request{cli::Request::version, {}};
            return options;
        }
        // An option with a value: "-n 5" or "-n5"; "--record EMOJI".
        const bool isRecord = word == "--record";
        const bool takesValue = isRecord || (word.size() >= 2 && word[1] != '-' &&
                                             std::string_view{"nlt"}.find(word[1]) != std::string_view::npos);
        if (!takesValue) return badOption("unknown option '" + std::string{word} + "'");
        // "-n5" splits into the name "-n" and the value "5"; "-n 5" gives the same with two
        // arguments.
        const std::string_view name = isRecord ? word : word.substr(0, 2);
        std::string_view value;
        if (!isRecord && word.size() > 2) {
            value = word.substr(2);
        } else if (at + 1 < args.size()) {
            // The next argument is the value whatever it looks like, even "--", and moving at on
            // keeps it from being read again. When an option is repeated, the later value replaces
            // the earlier.
            value = args[++at];
        } else {
            return badOption("option '" + std::string{name} + "' needs a value");
        }
        if (isRecord) {
            options.action = Action::record;
            options.record = value;
        } else if (name == "-n") {
            options.limit = parseCount(value);
            if (!options.limit) return badOption("-n needs a number of lines, not '" + std::string{value} + "'");
        } else if (name == "-l") {
            options.language = value;
        } else {
            options.tone = value;
        }
    }
    return options;
}

Settings readSettings(const Options& options) {
    Settings settings;
    // A language given with -l replaces those of the environment altogether. If it yields no
    // locale the list stays empty, and the catalog then has English alone.
    if (options.language) {
        std::string locale = cldrLocale(*options.language);
        if (!locale.empty()) settings.languages.push_back(std::move(locale));
    } else {
        settings.languages = languagesFromEnvironment(environment("LANGUAGE"), environment("LC_ALL"),
                                                      environment("LC_MESSAGES"), environment("LANG"));
    }
    const std::string_view cldrDir = environment("EMOJI_CLDR_DIR");
    // An empty variable counts as unset and gives the default directory.
    settings.cldrDir = cldrDir.empty() ? defaultCldrDir : cldrDir;
    settings.cacheDir = cacheDirectory(environment("XDG_CACHE_HOME"), environment("HOME"));
    // With exactly "off" the path stays empty, which stands for no history.
    if (environment("EMOJI_HISTORY") != "off")
        settings.historyPath = historyPath(environment("XDG_STATE_HOME"), environment("HOME"));
    // The option wins over the environment. The tone is kept as text here, not checked.
    if (options.tone) {
        settings.tone = options.tone;
    } else if (const std::string_view tone = environment("EMOJI_SKIN_TONE"); !tone.empty()) {
        settings.tone = tone;
    }
    return settings;
}

// The result is indexed like the catalog, or is empty when there is no history. The history a, b,
// a gives a count 2 and last 3, and b count 1 and last 2.
std::vector<Picks> readPicks(const Catalog& catalog, const std::string& historyPath) {
    const std::vector<std::string> history = readHistory(historyPath);
    if (history.empty()) return {};
    std::vector<Picks> picks(catalog.size());
    std::uint32_t position = 0;
    for (const std::string& emoji : history) {
        // Counted before the lookup, so an emoji that is not known still takes up a position.
        ++position;
        if (const std::ptrdiff_t index = knownEmojiIndex(emoji); index >= 0) {
            Picks& picked = picks[static_cast<std::size_t>(index)];
            ++picked.count;
            picked.last = position;
        }
    }
    return picks;
}

int writeMatches(const Catalog& catalog, std::span<const Match> matches,
                 std::optional<std::size_t> limit, std::optional<char32_t> tone) {
    // A limit of 0 leaves no matches, and a limit above their number changes nothing.
    if (limit && *limit < matches.size()) matches = matches.first(*limit);
    std::string out;
    for (const Match& match : matches) {
        const KnownEmoji& known = knownEmoji[match.entry];
        if (tone) {
            out.append(withSkinTone(emojiText(known), *tone));
        } else {
            out.append(emojiText(known));
        }
        out.append("\t").append(firstCode(known)).append("\t");
        // Side 0 is the first language that had data; name() falls back to English or a code where
        // it has no name.
        out.append(catalog.name(match.entry, 0)).push_back('\n');
        // Writing out at 64 KiB keeps the buffer small on a long list; a failed write ends the
        // listing at once.
        if (out.size() >= 64 * 1024) {
            if (const int error = cli::writeAll(STDOUT_FILENO, out)) return error;
            out.clear();
        }
    }
    // Writes what is left since the last full buffer.
    return cli::writeAll(STDOUT_FILENO, out);
}

void reportBadTone(std::string_view tone) {
    cli::reportError(command,
                     "unknown skin tone '" + std::string{tone} +
                         "': use light, medium-light, medium, medium-dark, dark, or 1 to 5");
}

}  // namespace emojifind
