// Test helper: runs a program with an argument vector (no shell) and
// collects standard output, standard error and how it ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

enum class StdoutEnd {
    captured,    // a pipe read to the end
    closed,      // descriptor 1 is not open
    full,        // /dev/full: every write fails with ENOSPC
    readerGone,  // a pipe whose read end is already closed
    // A non-blocking pipe of one page, filled before the start up to the
    // last nearlyFullRoom bytes: a write that does not fit fails with
    // EAGAIN, one that fits still goes in. Only the program's bytes are kept.
    nearlyFull,
};

inline constexpr std::size_t nearlyFullRoom = 21;

// A sanitizer's run-time or an emulator (TESTS_EMULATED) reserves more
// address space than a test's limit on it.
#if defined(__SANITIZE_ADDRESS__) || defined(TESTS_EMULATED)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

struct CommandResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
};

inline CommandResult runCommand(const std::string& program, const std::vector<std::string>& args,
                                StdoutEnd stdoutEnd = StdoutEnd::captured) {
    std::array<int, 2> outPipe{-1, -1};
    std::array<int, 2> errPipe{-1, -1};
    // No child ran: the reason goes into err, so that the test's failure shows it.
    const auto notRun = [&](const char* what) {
        CommandResult result;
        result.err = std::string(what) + " failed: " + std::strerror(errno);
        for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            if (fd >= 0) ::close(fd);
        }
        return result;
    };
    if (::pipe(outPipe.data()) != 0 || ::pipe(errPipe.data()) != 0) return notRun("pipe");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // Closed before the fork, so that no process holds the read end and the
    // very first write already meets a pipe without a reader.
    if (stdoutEnd == StdoutEnd::readerGone) {
        ::close(outPipe[0]);
        outPipe[0] = -1;
    }

    std::size_t filled = 0;
    if (stdoutEnd == StdoutEnd::nearlyFull) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::string fill(page - nearlyFullRoom, '.');
        if (::fcntl(outPipe[1], F_SETPIPE_SZ, static_cast<int>(page)) < 0 ||
            ::fcntl(outPipe[1], F_SETFL, O_NONBLOCK) != 0 ||
            ::write(outPipe[1], fill.data(), fill.size()) != static_cast<ssize_t>(fill.size()))
            return notRun("filling the pipe");
        filled = fill.size();
    }

    const pid_t pid = ::fork();
    if (pid < 0) return notRun("fork");
    if (pid == 0) {
        // An ignored SIGPIPE would be inherited and hide a missing SIG_IGN in the program.
        std::signal(SIGPIPE, SIG_DFL);
        ::dup2(errPipe[1], STDERR_FILENO);
        switch (stdoutEnd) {
            case StdoutEnd::captured:
            case StdoutEnd::nearlyFull:
                ::dup2(outPipe[1], STDOUT_FILENO);
                break;
            case StdoutEnd::closed:
                ::close(STDOUT_FILENO);
                break;
            case StdoutEnd::full:
                ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
                break;
            case StdoutEnd::readerGone:
                ::dup2(outPipe[1], STDOUT_FILENO);
                break;
        }
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    // Reading now would make room in a nearly full pipe while the program writes.
    int wstatus = 0;
    const bool waited = stdoutEnd == StdoutEnd::nearlyFull && ::waitpid(pid, &wstatus, 0) == pid;

    CommandResult result;
    std::vector<pollfd> open;
    if (stdoutEnd != StdoutEnd::readerGone) open.push_back({outPipe[0], POLLIN, 0});
    open.push_back({errPipe[0], POLLIN, 0});
    while (!open.empty()) {
        ::poll(open.data(), open.size(), -1);
        for (auto it = open.begin(); it != open.end();) {
            std::array<char, 65536> buffer{};
            const ssize_t n = (it->revents != 0) ? ::read(it->fd, buffer.data(), buffer.size()) : 1;
            if (it->revents != 0 && n > 0) {
                (it->fd == outPipe[0] ? result.out : result.err)
                    .append(buffer.data(), static_cast<std::size_t>(n));
            }
            if (n <= 0) {
                ::close(it->fd);
                it = open.erase(it);
            } else {
                ++it;
            }
        }
    }
    result.out.erase(0, filled);
    if (!waited) ::waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    return result;
}

// Runs a command, its program first, under a limit on its address space.
inline CommandResult runUnderAddressLimit(int kibibytes, std::vector<std::string> command) {
    command.insert(command.begin(),
                   {"-c", "ulimit -v " + std::to_string(kibibytes) + " && exec \"$0\" \"$@\""});
    return runCommand("/bin/sh", command);
}
