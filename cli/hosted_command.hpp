// What emojicat and emojifind do alike around their work: a reader that goes
// away, --help and --version, the messages on standard error. MIT licence:
// see LICENSE.
#pragma once

#include <string>
#include <string_view>

namespace cli {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// A command as its messages name it.
struct Command {
    std::string_view name;     // each message on standard error starts "NAME: "
    std::string_view version;  // --version writes "NAME VERSION"
    std::string_view usage;    // --help's text, also written after a bad option's message
};

// What a command line asks for in place of the command's work.
struct Request {
    enum Kind { help, version, badOption };
    Kind kind;
    std::string message;  // for badOption, what is wrong: "unknown option '-x'"
};

// A reader that goes away ends the process at its next write, quietly, as
// it ends cat; whatever signal disposition was inherited.
void endOnBrokenPipe();

// Waits until fd is ready for events (POLLIN, POLLOUT): a descriptor that
// another process sharing it made non-blocking is waited for, as a blocking
// one would be, after a read or a write failed with EAGAIN. Returns false,
// errno set, when poll fails.
[[nodiscard]] bool waitUntilReady(int fd, short events);

// Writes all the bytes to fd, again after an interruption and, on a
// non-blocking fd, once it is ready. Returns 0 or the errno of the failed
// write.
[[nodiscard]] int writeAll(int fd, std::string_view bytes);

// Writes --help's text or the version to standard output, or reports the
// bad option and the usage on standard error. Returns the exit status:
// exitSuccess, exitFailure when the output could not be written (reported
// as reportWriteError does), exitUsage for a bad option.
[[nodiscard]] int answer(const Command& command, const Request& request);

// Writes "NAME: MESSAGE" and a newline to standard error.
void reportError(const Command& command, std::string_view message);

// Reports a failed write to standard output by its errno.
void reportWriteError(const Command& command, int error);

// Writes "NAME: out of memory" and a newline to standard error, allocating
// nothing.
void reportOutOfMemory(const Command& command);

}  // namespace cli
