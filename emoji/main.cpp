// emoji: prints the emoji for a short code. MIT licence: see LICENSE.
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <string_view>

#include "cli/arguments.hpp"
#include "emoji/emoji_driver.hpp"

namespace {

// Unbuffered: each piece is one write(2), made the moment it is formed.
class StandardOutput final : public driver::OutputSink {
public:
    void write(std::string_view piece) override {
        // A failed or short write changes neither the run nor its status.
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, piece.data(), piece.size());
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    // A reader that has gone away must not kill the run or change its status.
    std::signal(SIGPIPE, SIG_IGN);

    StandardOutput out;
    const auto args = cli::argumentsAfterName(static_cast<std::size_t>(argc), argv);
    // No clean-up is owed on the way out, so none is run.
    ::_exit(driver::runEmoji(args, out));
}
