// emojicat: turns :code: into emoji in a text, and back with -r. MIT licence: see LICENSE.
#include <cstddef>
#include <new>

#include "cli/arguments.hpp"
#include "cli/hosted_command.hpp"
#include "emojicat/command.hpp"

// Hands the parsed arguments either to a request's answer or to the file conversion, whose outcome
// becomes the exit status; the function-level try also covers a failed allocation during parsing.
int main(int argc, char* argv[]) try {
    using namespace emojicat;
    cli::endOnBrokenPipe();

    const Options options =
        parseOptions(cli::argumentsAfterName(static_cast<std::size_t>(argc), argv));
    if (options.request) return cli::answer(command, *options.request);

    const Outcome outcome = convertFiles(options.direction, options.files);
    // Checked first, so an outcome that also holds a write error reports only the lack of memory.
    if (outcome.outOfMemory) {
        cli::reportOutOfMemory(command);
        return exitFailure;
    }
    if (outcome.writeError != 0) {
        cli::reportWriteError(command, outcome.writeError);
        return exitFailure;
    }
    // An unread file gets no message here, only the failing status.
    return outcome.unreadFile ? exitFailure : exitSuccess;
} catch (const std::bad_alloc&) {
    // The using-directive ended with the try block, hence the qualified names.
    cli::reportOutOfMemory(emojicat::command);
    return emojicat::exitFailure;
}
