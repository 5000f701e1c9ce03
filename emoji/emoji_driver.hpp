// The command line's logic, apart from the process around it. MIT licence: see LICENSE.
#pragma once

#include <span>
#include <string_view>

namespace driver {

inline constexpr int exitFound = 0;     // a value or the usage listing was written
inline constexpr int exitNotFound = 1;  // nothing was found; nothing more was written

// Takes each piece of output (a result line, a listing line, a completion
// entry) the moment it is formed.
class OutputSink {
public:
    virtual void write(std::string_view piece) = 0;

protected:
    ~OutputSink() = default;
};

// The whole run over the arguments after the program's name; returns the
// exit status instead of exiting, so that it can run in-process. It makes
// no heap allocation and needs nothing from a C library.
[[nodiscard]] int runEmoji(std::span<const char* const> args, OutputSink& out);

}  // namespace driver
