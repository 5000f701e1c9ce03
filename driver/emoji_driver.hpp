// The command line's logic, apart from the process around it. MIT licence: see LICENSE.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codemap/emoji_code_map.hpp"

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
// exit status instead of exiting, so that it can run in-process.
[[nodiscard]] int runEmoji(std::span<const char* const> args, OutputSink& out);

[[nodiscard]] bool wantsUsage(std::span<const char* const> args);
void showUsage(const codemap::EmojiCodeMap& allEmoji, OutputSink& out);
void writeCompletionList(const codemap::EmojiCodeMap& allEmoji, OutputSink& out);
[[nodiscard]] std::string lookupKey(std::string_view query);
[[nodiscard]] std::optional<std::string_view> findApprox(const codemap::EmojiCodeMap& allEmoji,
                                                         std::string_view query);
void writeResult(std::string_view value, OutputSink& out);

}  // namespace driver
