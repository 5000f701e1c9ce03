// emojicat: turns :code: into emoji in a text, and back with -r. MIT licence: see LICENSE.
#include <cstddef>
#include <new>
#include <span>

#include "emojicat/command.hpp"

int main(int argc, char* argv[]) try {
    using namespace emojicat;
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
                return exitFailure;
            }
            return exitSuccess;
        case Action::badOption:
            reportBadOption(options.badOption);
            return exitUsage;
        case Action::convert:
            break;
    }

    const Outcome outcome = convertFiles(options.direction, options.files);
    if (outcome.outOfMemory) {
        reportOutOfMemory();
        return exitFailure;
    }
    if (outcome.writeError != 0) {
        reportWriteError(outcome.writeError);
        return exitFailure;
    }
    return outcome.unreadFile ? exitFailure : exitSuccess;
} catch (const std::bad_alloc&) {
    emojicat::reportOutOfMemory();
    return emojicat::exitFailure;
}
