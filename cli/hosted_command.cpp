// MIT licence: see LICENSE.
#include "cli/hosted_command.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace cli {
namespace {

// Sends a command's output and messages through writeAll, the one place that deals with partial,
// interrupted and not-ready writes. A failure on standard output is reported on standard error and
// becomes the exit status; a failure on standard error is dropped, since no channel is left to
// report it on. The report functions put the command's name before each message.
void writeToStandardError(std::string_view text) {
    [[maybe_unused]] const int ignored = writeAll(STDERR_FILENO, text);
}

int writeOutput(const Command& command, std::string_view text) {
    const int error = writeAll(STDOUT_FILENO, text);
    if (error != 0) reportWriteError(command, error);
    return error == 0 ? exitSuccess : exitFailure;
}

}  // namespace

void endOnBrokenPipe() {
    // An ignored signal and a blocked one are both inherited through execve, so both are undone.
    // With either left, a write to a closed pipe would fail with EPIPE and the process would go
    // on.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
}

bool waitUntilReady(int fd, short events) {
    pollfd ready{fd, events, 0};
    while (::poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    // An error or a hang-up on fd also ends the wait with true; the caller's next write then meets
    // it.
    return true;
}

int writeAll(int fd, std::string_view bytes) {
    // Empty input makes no system call and counts as success.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // When the wait itself fails, errno is that of poll, and this is what the caller gets.
            if (errno == EAGAIN && waitUntilReady(fd, POLLOUT)) continue;
            return errno;
        }
        // After 4 of 10 bytes are written, the next turn starts at the fifth.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int answer(const Command& command, const Request& request) {
    switch (request.kind) {
        case Request::help:
            return writeOutput(command, command.usage);
        case Request::version: {
            std::string line{command.name};
            line.append(" ").append(command.version).append("\n");
            return writeOutput(command, line);
        }
        // Leaves the switch for the message below; the other kinds have returned by then.
        case Request::badOption:
            break;
    }
    std::string text{command.name};
    text.append(": ").append(request.message).append("\n").append(command.usage);
    writeToStandardError(text);
    return exitUsage;
}

void reportError(const Command& command, std::string_view message) {
    std::string line{command.name};
    line.append(": ").append(message).append("\n");
    writeToStandardError(line);
}

void reportOutOfMemory(const Command& command) {
    constexpr std::string_view message = ": out of memory\n";
    std::array<char, 64> line{};
    // The message takes 16 of the 64 bytes, so a name longer than 48 is cut rather than
    // overrunning the array.
    const std::size_t nameSize = std::min(command.name.size(), line.size() - message.size());
    std::copy_n(command.name.begin(), nameSize, line.begin());
    std::copy(message.begin(), message.end(), line.begin() + nameSize);
    writeToStandardError({line.data(), nameSize + message.size()});
}

void reportWriteError(const Command& command, int error) {
    // Should a write report EPIPE after all, the stop stays as quiet as the signal.
    if (error == EPIPE) return;
    reportError(command, std::string{"write error: "} + std::strerror(error));
}

}  // namespace cli
