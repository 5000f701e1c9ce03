// The arguments a program is started with. MIT licence: see LICENSE.
#pragma once

// Nothing here needs a C library: the libc-free emoji takes its arguments
// the same way.
#include <cstddef>
#include <span>

namespace cli {

// The arguments after the program's name in the vector that execve passed.
// Kernels before Linux 5.18 let execve pass an empty vector: argc is 0 and
// there is no name to skip.
[[nodiscard]] constexpr std::span<const char* const> argumentsAfterName(std::size_t argc,
                                                                        const char* const* argv) {
    return argc > 0 ? std::span<const char* const>{argv + 1, argc - 1}
                    : std::span<const char* const>{};
}

}  // namespace cli
