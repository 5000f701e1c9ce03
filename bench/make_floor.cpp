// Writes the C source of a floor program for one emoji argument vector: a
// program that makes exactly the writes emoji makes for those arguments,
// from constant data, and exits with the same status.
// Usage: make_floor [ARG...] > floor.c
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>

#include "driver/emoji_driver.hpp"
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

}  // namespace

int main(int argc, char* argv[]) {
    RecordingSink out;
    const int status = driver::runEmoji({argv + 1, static_cast<std::size_t>(argc - 1)}, out);
    std::printf(
        "#include <unistd.h>\n\nstatic const struct { const char *text; size_t size; } "
        "pieces[] = {\n");
    for (const auto& piece : out.pieces) {
        std::printf("    {%s, %zu},\n", cLiteral(piece).c_str(), piece.size());
    }
    std::printf(
        "};\n\nint main(void) {\n"
        "    for (size_t i = 0; i < sizeof pieces / sizeof pieces[0]; ++i)\n"
        "        if (write(1, pieces[i].text, pieces[i].size) < 0) {}\n"
        "    _exit(%d);\n}\n",
        status);
    return 0;
}
