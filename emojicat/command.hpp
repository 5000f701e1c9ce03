// The emojicat command apart from its entry point. MIT licence: see LICENSE.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "emojicat/converter.hpp"

namespace emojicat {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;  // a file could not be read, or a write failed
inline constexpr int exitUsage = 2;    // an unknown option

enum class Action { convert, help, version, badOption };

struct Options {
    Action action = Action::convert;
    Direction direction = Direction::toEmoji;
    std::vector<const char*> files;  // none: standard input
    std::string_view badOption;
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

// A reader that goes away ends the process at its next write, quietly, as
// it ends cat; whatever signal disposition was inherited.
void endOnBrokenPipe();

// Each returns 0 or the errno of a failed write to standard output.
[[nodiscard]] int writeHelp();
[[nodiscard]] int writeVersion();

void reportBadOption(std::string_view option);
void reportWriteError(int error);
void reportOutOfMemory();

}  // namespace emojicat
