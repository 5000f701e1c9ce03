// Converting a regular file in slices on several threads. MIT licence: see LICENSE.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "emojicat/converter.hpp"

namespace emojicat {

struct StreamResult {
    int readError = 0;
    int writeError = 0;
};

// Writes all of a text to standard output; returns 0 or the errno of the failure.
using Writer = int (*)(std::string_view text);

// The most a thread reads at once.
inline constexpr std::size_t sliceSize = 64 * 1024;

// Converts the rest of a regular file, from its offset on, in slices that
// several threads read with pread and convert at once; the output is written
// in order, exactly as one converter reading the file would write it. Text
// after a line feed converts the same whatever came before, so each thread
// converts whole lines and `converter` only the lines cut by slice ends.
// Leaves the file's offset after the last byte converted, for a plain read
// loop to take up what may follow. Does nothing for a small file, or where
// one processor is all there is. `out` is the room in which `converter`
// writes, at least Converter::outputBound(sliceSize).
StreamResult convertInSlices(int fd, Converter& converter, std::span<char> out, Writer write);

}  // namespace emojicat
