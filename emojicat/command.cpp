// MIT licence: see LICENSE.
#include "emojicat/command.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace emojicat {
namespace {

constexpr std::string_view usage =
    "Usage: emojicat [-r] [--] [FILE...]\n"
    "Copy each FILE to standard output, turning every :code: into its emoji;\n"
    "with -r, turn every emoji into its :code:. With no FILE, or when FILE is -,\n"
    "read standard input.\n"
    "\n"
    "  -r         emoji to :code:\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the version and exit\n";

// As much as one read asks for: a pipe holds 64 KiB by default, and reads of
// a file this large cost little more than larger ones while the buffer
// stays in the processor's cache.
constexpr std::size_t readSize = 128 * 1024;

// Writes the pieces in order; returns 0 or the errno of the failure.
int writePieces(std::span<iovec> pieces) {
    while (!pieces.empty()) {
        const auto count = static_cast<int>(std::min<std::size_t>(pieces.size(), IOV_MAX));
        ssize_t written = ::writev(STDOUT_FILENO, pieces.data(), count);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && cli::waitUntilReady(STDOUT_FILENO, POLLOUT)) continue;
            return errno;
        }
        while (!pieces.empty() && static_cast<std::size_t>(written) >= pieces.front().iov_len) {
            written -= static_cast<ssize_t>(pieces.front().iov_len);
            pieces = pieces.subspan(1);
        }
        if (written > 0) {
            pieces.front().iov_base = static_cast<char*>(pieces.front().iov_base) + written;
            pieces.front().iov_len -= static_cast<std::size_t>(written);
        }
    }
    return 0;
}

void reportFileError(std::string_view name, int error) {
    cli::reportError(command, std::string{name} + ": " + std::strerror(error));
}

std::size_t roundUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

// The buffers of a run, in one mapping: reads land on a page boundary,
// where the kernel copies fastest, after room for the bytes that the last
// conversion held back. Untouched pages cost no memory: only those written
// become resident.
class Buffers {
public:
    static constexpr std::size_t textSize = maxHeldBack + readSize;

    Buffers() {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        readAt_ = roundUp(maxHeldBack, page);
        roomAt_ = roundUp(readAt_ + readSize, page);
        piecesAt_ = roundUp(roomAt_ + Output::roomFor(textSize), alignof(iovec));
        size_ = piecesAt_ + Output::piecesFor(textSize) * sizeof(iovec);
        void* mapped =
            ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
    }
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
    ~Buffers() {
        if (base_ != nullptr) ::munmap(base_, size_);
    }

    [[nodiscard]] bool mapped() const { return base_ != nullptr; }
    [[nodiscard]] char* readArea() const { return base_ + readAt_; }
    [[nodiscard]] Output output() const {
        return {{base_ + roomAt_, Output::roomFor(textSize)},
                {reinterpret_cast<iovec*>(base_ + piecesAt_), Output::piecesFor(textSize)}};
    }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t readAt_ = 0;
    std::size_t roomAt_ = 0;
    std::size_t piecesAt_ = 0;
};

bool isRegularFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// One text made of the files in turn: what a conversion leaves unconsumed
// waits just before the read area, so that the next read continues it.
class Stream {
public:
    Stream(Direction direction, const Buffers& buffers)
        : converter_{direction}, buffers_{buffers}, out_{buffers.output()} {}

    struct Result {
        int readError = 0;
        int writeError = 0;
    };

    // Converts all that an open file holds, writing the output of each read
    // before the next one, so that text arriving on a pipe comes out at once.
    // A short read of a regular file is its end, where the text goes on in
    // the next file, not a pause of a writer.
    Result convertFile(int fd) {
        const bool mayPause = !isRegularFile(fd);
        while (true) {
            const ssize_t got = ::read(fd, buffers_.readArea(), readSize);
            if (got < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN && cli::waitUntilReady(fd, POLLIN)) continue;
                return {errno, 0};
            }
            if (got == 0) return {};
            // A short read is where a writer may pause.
            const auto size = static_cast<std::size_t>(got);
            const TextEnd end = size < readSize && mayPause ? TextEnd::pause : TextEnd::more;
            if (const int error = convert(size, end)) return {0, error};
        }
    }

    // Ends the text: converts and writes what was held back. Returns 0 or
    // the errno of a failed write.
    int finish() {
        const int error = convert(0, TextEnd::last);
        converter_ = Converter{converter_.direction()};
        return error;
    }

private:
    int convert(std::size_t got, TextEnd end) {
        const std::string_view text{buffers_.readArea() - held_, held_ + got};
        out_.clear();
        const std::size_t consumed = converter_.convert(text, end, out_);
        const std::span<const iovec> written = out_.pieces();
        const int error = writePieces({const_cast<iovec*>(written.data()), written.size()});
        held_ = text.size() - consumed;
        std::memmove(buffers_.readArea() - held_, text.data() + consumed, held_);
        return error;
    }

    Converter converter_;
    const Buffers& buffers_;
    Output out_;
    std::size_t held_ = 0;
};

// Standard output, when it is a regular file. Read from where its offset
// stands, it would grow with each write as fast as it is read, or be
// overwritten before it is read.
class OutputFile {
public:
    OutputFile() {
        struct stat status {};
        const bool open = ::fstat(STDOUT_FILENO, &status) == 0;
        closed_ = !open && errno == EBADF;
        regular_ = open && S_ISREG(status.st_mode);
        device_ = status.st_dev;
        inode_ = status.st_ino;
    }

    // EBADF when standard output is closed: no write could succeed, even
    // when there turns out to be nothing to write.
    [[nodiscard]] int openError() const { return closed_ ? EBADF : 0; }

    // Whether fd reads this file and has bytes left to read.
    [[nodiscard]] bool isReadBy(int fd) const {
        struct stat status {};
        return regular_ && ::fstat(fd, &status) == 0 && status.st_dev == device_ &&
               status.st_ino == inode_ && ::lseek(fd, 0, SEEK_CUR) < status.st_size;
    }

private:
    bool closed_ = false;
    bool regular_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace

const cli::Command command{"emojicat", EMOJICAT_VERSION, usage};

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
            options.request = cli::Request{cli::Request::help, {}};
            return options;
        } else if (word == "--version") {
            options.request = cli::Request{cli::Request::version, {}};
            return options;
        } else {
            options.request =
                cli::Request{cli::Request::badOption, "unknown option '" + std::string{word} + "'"};
            return options;
        }
    }
    return options;
}

Outcome convertFiles(Direction direction, std::span<const char* const> files) {
    static constexpr const char* standardInput[] = {"-"};
    if (files.empty()) files = standardInput;

    Outcome outcome;
    const Buffers buffers;
    if (!buffers.mapped()) {
        outcome.outOfMemory = true;
        return outcome;
    }
    const OutputFile output;
    outcome.writeError = output.openError();
    if (outcome.writeError != 0) return outcome;
    Stream stream{direction, buffers};
    for (const char* name : files) {
        const bool isStandardInput = std::string_view{name} == "-";
        const int fd = isStandardInput ? STDIN_FILENO : ::open(name, O_RDONLY | O_CLOEXEC);
        const bool readsOutput = fd >= 0 && output.isReadBy(fd);
        Stream::Result result = fd < 0        ? Stream::Result{errno, 0}
                                : readsOutput ? Stream::Result{}
                                              : stream.convertFile(fd);
        if (fd >= 0 && !isStandardInput) ::close(fd);
        const bool unread = result.readError != 0 || readsOutput;
        // What was read before a file that cannot be opened or read goes out
        // before its message.
        if (unread && result.writeError == 0) result.writeError = stream.finish();
        if (result.writeError != 0) {
            outcome.writeError = result.writeError;
            return outcome;
        }
        if (result.readError != 0) reportFileError(name, result.readError);
        if (readsOutput)
            cli::reportError(command, std::string{name} + ": input file is output file");
        outcome.unreadFile = outcome.unreadFile || unread;
    }
    outcome.writeError = stream.finish();
    return outcome;
}

}  // namespace emojicat
