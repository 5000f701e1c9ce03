// The emojicat command apart from its entry point. MIT licence: see LICENSE.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "cli/hosted_command.hpp"
#include "emojicat/converter.hpp"

namespace emojicat {

inline constexpr int exitSuccess = cli::exitSuccess;
inline constexpr int exitFailure = cli::exitFailure;  // a file could not be read, or a write failed
inline constexpr int exitUsage = cli::exitUsage;      // an unknown option

// emojicat's name, version and usage.
extern const cli::Command command;

struct Options {
    std::optional<cli::Request> request;  // --help, --version or an unknown option
    Direction direction = Direction::toEmoji;
    std::vector<const char*> files;  // none: standard input
};

// Options may stand before or after the files, up to "--"; "-" is a file.
[[nodiscard]] Options parseOptions(std::span<const char* const> args);

struct Outcome {
    bool unreadFile = false;   // a file could not be opened or read; the others were converted
    int writeError = 0;        // errno of the write that failed; nothing more was written
    bool outOfMemory = false;  // no room for the buffers: nothing was read
};

// Converts the files in turn, as one text, to standard output. Reports each
// file that cannot be read on standard error and goes on with the next.
[[nodiscard]] Outcome convertFiles(Direction direction, std::span<const char* const> files);

}  // namespace emojicat
