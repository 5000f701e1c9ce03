// emojifind: finds emoji by what they mean, in the user's language. MIT
// licence: see LICENSE.
#include <cstddef>
#include <new>

#include "cli/arguments.hpp"
#include "cli/hosted_command.hpp"
#include "emojifind/cache.hpp"
#include "emojifind/command.hpp"
#include "emojifind/history.hpp"
#include "emojifind/tone.hpp"

// Carries out one command: a request that cli::answer handles, a pick to record, or a search whose
// matches are written out. Settings, catalog and picks are read in that order because each read
// needs values from the one before. The exit status tells whether anything matched, and the
// function try block gives a failed allocation its own status.
int main(int argc, char* argv[]) try {
    using namespace emojifind;
    cli::endOnBrokenPipe();

    const Options options =
        parseOptions(cli::argumentsAfterName(static_cast<std::size_t>(argc), argv));
    if (options.request) return cli::answer(command, *options.request);

    const Settings settings = readSettings(options);
    if (options.action == Action::record) {
        // Without a history path nothing is recorded, and the status is still exitFound.
        if (!settings.historyPath.empty()) recordPick(settings.historyPath, options.record);
        return exitFound;
    }
    // Settled before the catalog is loaded, so a bad tone ends the run early.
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
        cli::reportWriteError(command, error);
        return exitNotFound;
    }
    return matches.empty() ? exitNotFound : exitFound;
} catch (const std::bad_alloc&) {
    // The using directive in the body does not reach this handler, hence the qualified names.
    cli::reportOutOfMemory(emojifind::command);
    return emojifind::exitOutOfMemory;
}
