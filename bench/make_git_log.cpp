// Writes a git-log-like text of about SIZE megabytes to standard output: a
// short code in about half of the lines, times such as 12:30:45, ASCII
// otherwise. The same SIZE always gives the same text.
// Usage: make_git_log SIZE
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codemap/emoji_rows.hpp"

namespace {

// Builds a made-up commit log in memory, one whole commit per turn of the loop in main, and writes
// it out in one call at the end. Every choice comes from a single generator with a fixed seed, so
// adding, removing or moving a draw changes all the text after it. The lambdas sentence and code
// append to the shared text, and their order among the literal pieces is the layout of a commit.
class Random {
public:
    std::uint32_t below(std::size_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The result lies in 0 to bound - 1. A bound of 0 would divide by zero, and one above 2^32
        // could lose high bits in the cast.
        return static_cast<std::uint32_t>(state_ % bound);
    }

private:
    // Must not be zero: shifts and exclusive-ors turn zero into zero, and every draw would then be
    // 0.
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

constexpr std::array<std::string_view, 6> people = {
    "Ada Lovelace <ada@example.org>",   "Ken Thompson <ken@example.org>",
    "Grace Hopper <grace@example.org>", "Dennis Ritchie <dmr@example.org>",
    "Barbara Liskov <bl@example.org>",  "Linus Torvalds <lt@example.org>"};
constexpr std::array<std::string_view, 8> words = {"fix", "parser", "add",       "tests",
                                                   "for", "the",    "streaming", "buffer"};
constexpr std::array<std::string_view, 7> days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: make_git_log SIZE\n", stderr);
        return 2;
    }
    // Megabytes are decimal: 3 gives 3,000,000 bytes. Text that is not a number gives 0, and so an
    // empty output.
    const std::size_t size = std::strtoull(argv[1], nullptr, 10) * 1000 * 1000;
    std::vector<std::string_view> codes;
    for (const auto& row : codemap::emojiRows) {
        // Leaves out names without emoji text, so each code written has a value in the table.
        if (!row.value.empty()) codes.push_back(row.key);
    }

    Random random;
    std::string text;
    const auto sentence = [&](int count) {
        for (int i = 0; i < count; ++i) {
            text.append(i == 0 ? "" : " ").append(words[random.below(words.size())]);
        }
    };
    const auto code = [&] { text.append(codes[random.below(codes.size())]); };
    // The size is checked between commits only, so the text ends with a complete commit and may
    // run past size by less than one.
    while (text.size() < size) {
        char line[128];
        // Draws below 2^31 print as exactly eight digits each, so five of them form a 40-digit
        // hash.
        std::snprintf(line, sizeof line, "commit %08x%08x%08x%08x%08x\n", random.below(1U << 31),
                      random.below(1U << 31), random.below(1U << 31), random.below(1U << 31),
                      random.below(1U << 31));
        text.append(line).append("Author: ").append(people[random.below(people.size())]);
        // Ends the author line and leaves the text indented for the subject. A time such as
        // 12:30:45 holds ":30:", which has the shape of a short code.
        std::snprintf(line, sizeof line, "\nDate:   %s Dec %u %02u:%02u:%02u 2026 +0000\n\n    ",
                      days[random.below(days.size())].data(), 1 + random.below(28),
                      random.below(24), random.below(60), random.below(60));
        text.append(line);
        code();
        text.append(" ");
        sentence(5);
        text.append("\n\n    ");
        sentence(6);
        text.append(" ");
        code();
        text.append("\n    ");
        code();
        text.append(" ");
        sentence(4);
        text.append("\n    reviewed at 10:15, merged ");
        code();
        text.append("\n    ");
        sentence(7);
        text.append(" ");
        code();
        text.append("\n\n");
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
