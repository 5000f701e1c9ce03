// emojifind: finds emoji by what they mean, in the user's language. MIT
// licence: see LICENSE.
#include <cstddef>
#include <span>

#include "emojifind/cache.hpp"
#include "emojifind/command.hpp"
#include "emojifind/history.hpp"
#include "emojifind/tone.hpp"

int main(int argc, char* argv[]) {
    using namespace emojifind;
    endOnBrokenPipe();

    const std::span<const char* const> args =
        argc > 0 ? std::span<const char* const>{argv + 1, static_cast<std::size_t>(argc - 1)}
                 : std::span<const char* const>{};
    const Options options = parseOptions(args);
    switch (options.action) {
        case Action::help:
        case Action::version:
            if (const int error = options.action == Action::help ? writeHelp() : writeVersion()) {
                reportWriteError(error);
                return exitNotFound;
            }
            return exitFound;
        case Action::badOption:
            reportBadOption(options.badOption);
            return exitUsage;
        case Action::record:
        case Action::find:
            break;
    }

    const Settings settings = readSettings(options);
    if (options.action == Action::record) {
        if (!settings.historyPath.empty()) recordPick(settings.historyPath, options.record);
        return exitFound;
    }
    std::optional<char32_t> tone;
    if (settings.tone) {
        tone = parseSkinTone(*settings.tone);
        if (!tone) {
            reportBadTone(*settings.tone);
            return exitUsage;
        }
    }

    Folder folder;
    const Catalog catalog = loadCatalog(settings.languages, settings.cldrDir, settings.cacheDir, folder);
    const std::vector<Picks> picks = readPicks(catalog, settings.historyPath);
    const std::vector<Match> matches =
        options.words.empty() ? listAll(catalog, picks)
                              : search(catalog, parseQuery(options.words, folder), picks);
    if (const int error = writeMatches(catalog, matches, options.limit, tone)) {
        reportWriteError(error);
        return exitNotFound;
    }
    return matches.empty() ? exitNotFound : exitFound;
}
