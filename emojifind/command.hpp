// The emojifind command apart from its entry point. MIT licence: see LICENSE.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/hosted_command.hpp"
#include "emojifind/catalog.hpp"
#include "emojifind/search.hpp"

namespace emojifind {

inline constexpr int exitFound = cli::exitSuccess;
inline constexpr int exitNotFound = cli::exitFailure;  // nothing matched, or a write failed
inline constexpr int exitUsage = cli::exitUsage;       // a bad option or value
inline constexpr int exitOutOfMemory = cli::exitFailure;  // memory ran out: a message

// emojifind's name, version and usage.
extern const cli::Command command;

enum class Action { find, record };

struct Options {
    std::optional<cli::Request> request;  // --help, --version or a bad option
    Action action = Action::find;
    std::optional<std::size_t> limit;  // -n
    std::optional<std::string_view> language;  // -l
    std::optional<std::string_view> tone;      // -t
    std::string_view record;                   // --record
    std::vector<std::string_view> words;
};

// Options may stand before or after the words, up to "--".
[[nodiscard]] Options parseOptions(std::span<const char* const> args);

// The settings that come from the environment.
struct Settings {
    std::vector<std::string> languages;
    std::string cldrDir;
    std::string historyPath;  // empty: no history
    std::string cacheDir;     // empty: no cache
    std::optional<std::string_view> tone;
};

[[nodiscard]] Settings readSettings(const Options& options);

// The pick counts per catalog entry from the history file.
[[nodiscard]] std::vector<Picks> readPicks(const Catalog& catalog, const std::string& historyPath);

// Writes one line per match, "EMOJI<TAB>:code:<TAB>name", the name in the
// most wanted language, with the tone on the emoji that take one. Returns 0 or the errno of a failed write.
[[nodiscard]] int writeMatches(const Catalog& catalog, std::span<const Match> matches,
                               std::optional<std::size_t> limit, std::optional<char32_t> tone);

void reportBadTone(std::string_view tone);

}  // namespace emojifind
