// MIT licence: see LICENSE.
#include "emojicat/command.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "emojicat/slices.hpp"

namespace emojicat {
namespace {

constexpr std::string_view version = EMOJICAT_VERSION;

constexpr std::string_view usage =
    "Usage: emojicat [-r] [--] [FILE...]\n"
    "Copy each FILE to standard output, turning every :code: into its emoji;\n"
    "with -r, turn every emoji into its :code:. With no FILE, or when FILE is -,\n"
    "read standard input.\n"
    "\n"
    "  -r         emoji to :code:\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the version and exit\n";

// As much as one read asks for; the output of one read is written at once.
constexpr std::size_t readSize = 128 * 1024;
// Its output room serves the slices of a large file too.
static_assert(readSize >= sliceSize);

// Returns 0 or the errno of the failure.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void reportFileError(std::string_view name, int error) {
    std::string message{"emojicat: "};
    message.append(name).append(": ").append(std::strerror(error)).append("\n");
    [[maybe_unused]] const int ignored = writeAll(STDERR_FILENO, message);
}

struct Buffers {
    std::unique_ptr<char[]> in = std::make_unique_for_overwrite<char[]>(readSize);
    // Untouched room costs no memory: only the pages written become resident.
    std::unique_ptr<char[]> out =
        std::make_unique_for_overwrite<char[]>(Converter::outputBound(readSize));
};

// Converts everything an open file holds, writing the output of each read
// before the next one, so that text arriving on a pipe comes out at once.
StreamResult convertStream(int fd, Converter& converter, const Buffers& buffers) {
    const std::span<char> out{buffers.out.get(), Converter::outputBound(readSize)};
    const StreamResult sliced = convertInSlices(
        fd, converter, out, [](std::string_view text) { return writeAll(STDOUT_FILENO, text); });
    if (sliced.readError != 0 || sliced.writeError != 0) return sliced;
    while (true) {
        const ssize_t got = ::read(fd, buffers.in.get(), readSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {errno, 0};
        }
        if (got == 0) return {};
        const std::size_t size =
            converter.feed({buffers.in.get(), static_cast<std::size_t>(got)}, out);
        if (const int error = writeAll(STDOUT_FILENO, {out.data(), size})) return {0, error};
    }
}

}  // namespace

Options parseOptions(std::span<const char* const> args) {
    Options options;
    bool optionsEnded = false;
    for (const char* arg : args) {
        const std::string_view word{arg};
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            options.files.push_back(arg);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "-r") {
            options.direction = Direction::toCodes;
        } else if (word == "-h" || word == "--help") {
            options.action = Action::help;
            return options;
        } else if (word == "--version") {
            options.action = Action::version;
            return options;
        } else {
            options.action = Action::badOption;
            options.badOption = word;
            return options;
        }
    }
    return options;
}

Outcome convertFiles(Direction direction, std::span<const char* const> files) {
    static constexpr const char* standardInput[] = {"-"};
    if (files.empty()) files = standardInput;

    Converter converter{direction};
    const Buffers buffers;

    Outcome outcome;
    for (const char* name : files) {
        const bool isStandardInput = std::string_view{name} == "-";
        const int fd = isStandardInput ? STDIN_FILENO : ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reportFileError(name, errno);
            outcome.unreadFile = true;
            continue;
        }
        const StreamResult result = convertStream(fd, converter, buffers);
        if (!isStandardInput) ::close(fd);
        if (result.writeError != 0) {
            outcome.writeError = result.writeError;
            return outcome;
        }
        if (result.readError != 0) {
            reportFileError(name, result.readError);
            outcome.unreadFile = true;
        }
    }
    const std::size_t size = converter.finish({buffers.out.get(), Converter::outputBound(0)});
    outcome.writeError = writeAll(STDOUT_FILENO, {buffers.out.get(), size});
    return outcome;
}

void endOnBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
}

int writeHelp() {
    return writeAll(STDOUT_FILENO, usage);
}

int writeVersion() {
    std::string line{"emojicat "};
    line.append(version).append("\n");
    return writeAll(STDOUT_FILENO, line);
}

void reportBadOption(std::string_view option) {
    std::string message{"emojicat: unknown option '"};
    message.append(option).append("'\n").append(usage);
    [[maybe_unused]] const int ignored = writeAll(STDERR_FILENO, message);
}

void reportWriteError(int error) {
    // Should a write report EPIPE after all, the stop stays as quiet as the signal.
    if (error == EPIPE) return;
    std::string message{"emojicat: write error: "};
    message.append(std::strerror(error)).append("\n");
    [[maybe_unused]] const int ignored = writeAll(STDERR_FILENO, message);
}

}  // namespace emojicat
