// emoji without a C library: the process entry point, the write, the exit.
// MIT licence: see LICENSE.
#include <cstddef>
#include <string_view>

#include "cli/arguments.hpp"
#include "emoji/emoji_driver.hpp"
#include "linux_syscalls.hpp"

namespace {

// Unbuffered: each piece is one write(2), made the moment it is formed.
class StandardOutput final : public driver::OutputSink {
public:
    void write(std::string_view piece) override {
        // A failed or short write changes neither the run nor its status.
        linux_syscalls::write(linux_syscalls::stdoutFd, piece.data(), piece.size());
    }
};

}  // namespace

// The kernel leaves argc at the stack pointer, then argv and a null pointer.
// Flattened, so that the whole run is one function and every loop that
// writes holds its system call: a return right after a system call costs
// more than forming the piece. Kept under its name for _start's jump.
extern "C" [[noreturn, gnu::flatten, gnu::used, gnu::externally_visible]] void startEmoji(
    const long* stack) {
    // A reader that has gone away must not kill the run or change its status.
    linux_syscalls::ignoreSignal(linux_syscalls::sigpipe);

    StandardOutput out;
    const auto args = cli::argumentsAfterName(static_cast<std::size_t>(stack[0]),
                                              reinterpret_cast<const char* const*>(stack + 1));
    // No clean-up is owed on the way out, so none is run.
    linux_syscalls::exitGroup(driver::runEmoji(args, out));
}

// Hands the stack as the kernel left it to startEmoji, aligned for a call.
#if defined(__x86_64__)
extern "C" [[noreturn, gnu::naked]] void _start() {
    asm("xor %%ebp, %%ebp\n\t"
        "mov %%rsp, %%rdi\n\t"
        "and $-16, %%rsp\n\t"
        "call %P0\n\t"
        "hlt" ::"i"(startEmoji));
}
#elif defined(__aarch64__)
// GCC has no naked functions here. The kernel leaves sp 16-byte aligned.
asm(R"(
    .text
    .global _start
    .type _start, %function
_start:
    mov x29, xzr
    mov x30, xzr
    mov x0, sp
    b startEmoji
    .size _start, . - _start
)");
#endif
