// Writes the C source of the floor programs for one emoji argument vector:
// programs that make exactly the writes emoji makes for those arguments,
// from constant data, and exit with the same status. Compiled with
// -DFLOOR_NOLIBC it has its own _start and inline system calls and links
// nothing; compiled plainly it goes through the C library's start-up.
// Usage: make_floor [ARG...] > floor.c
#include <cstdio>
#include <string>

#include "cli/arguments.hpp"
#include "emoji/emoji_driver.hpp"
#include "recording_sink.hpp"

namespace {

std::string cLiteral(std::string_view bytes) {
    std::string literal = "\"";
    for (const char byte : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
        literal += escaped;
    }
    return literal + "\"";
}

constexpr const char* floorProgram = R"(
#if FLOOR_NOLIBC
static long sys3(long n, long a, long b, long c) {
    long r;
    __asm__ volatile("syscall" : "=a"(r) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return r;
}
__attribute__((noreturn, used)) void floor_main(void) {
    for (unsigned long i = 0; i < sizeof pieces / sizeof pieces[0]; ++i)
        sys3(1, 1, (long)pieces[i].text, (long)pieces[i].size);
    for (;;) sys3(231, STATUS, 0, 0);
}
__asm__(".globl _start\n_start:\n\txor %ebp, %ebp\n\tand $-16, %rsp\n\tcall floor_main\n\thlt\n");
#else
#include <unistd.h>
int main(void) {
    for (unsigned long i = 0; i < sizeof pieces / sizeof pieces[0]; ++i)
        if (write(1, pieces[i].text, pieces[i].size) < 0) {}
    _exit(STATUS);
}
#endif
)";

}  // namespace

int main(int argc, char* argv[]) {
    RecordingSink out;
    const auto args = cli::argumentsAfterName(static_cast<std::size_t>(argc), argv);
    const int status = driver::runEmoji(args, out);
    std::printf(
        "#define STATUS %d\nstatic const struct { const char *text; unsigned long size; } "
        "pieces[] = {\n",
        status);
    for (const auto& piece : out.pieces) {
        std::printf("    {%s, %zu},\n", cLiteral(piece).c_str(), piece.size());
    }
    std::printf("};\n%s", floorProgram);
    return 0;
}
