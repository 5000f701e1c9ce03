// The picks that pickers record, newest last, one emoji per line. MIT
// licence: see LICENSE.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace emojifind {

inline constexpr std::size_t historyLimit = 1000;

// $XDG_STATE_HOME/emoji/history, else ~/.local/state/emoji/history; empty
// when neither variable gives an absolute directory.
[[nodiscard]] std::string historyPath(std::string_view stateHome, std::string_view home);

// The picks in the file, oldest first, at most historyLimit of them. Lines
// that are not an emoji are left out; a file that cannot be read gives none.
[[nodiscard]] std::vector<std::string> readHistory(const std::string& path);

// Adds the emoji (its skin tone left out, fully qualified) to the file,
// dropping the oldest picks beyond historyLimit, and replaces the file at
// once, by a rename, holding a lock on a file beside it so that two
// recorders at once each keep the other's pick. Text that is not an emoji
// is not recorded; a directory or file that cannot be read or written is
// let be.
void recordPick(const std::string& path, std::string_view emoji);

// The emoji that a pick stands for, or empty if it is none.
[[nodiscard]] std::string pickedEmoji(std::string_view text);

}  // namespace emojifind
