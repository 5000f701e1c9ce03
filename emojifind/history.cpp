// MIT licence: see LICENSE.
#include "emojifind/history.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "codemap/known_emoji.hpp"
#include "emojifind/files.hpp"
#include "emojifind/search.hpp"

namespace emojifind {
namespace {

// No emoji is longer; a longer line is damage.
constexpr std::size_t maxLine = 64;
// Of a file much larger than the limit of lines can hold, the last this many
// bytes are read.
constexpr std::size_t maxFileSize = historyLimit * maxLine * 2;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_{fd} {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

// The picks of the file, or nothing when it is there but cannot be read or
// is no regular file (a FIFO would block; /dev/null is a way to keep none).
// Of a file grown too large, the newest lines: the older ones go anyway.
std::optional<std::vector<std::string>> readPicks(const std::string& path) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.get() < 0)
        return errno == ENOENT ? std::optional{std::vector<std::string>{}} : std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    bool cut = false;
    if (static_cast<std::uintmax_t>(status.st_size) > maxFileSize) {
        if (::lseek(file.get(), status.st_size - static_cast<off_t>(maxFileSize), SEEK_SET) < 0)
            return std::nullopt;
        cut = true;
    }
    std::string text;
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // No end in sight: not a history.
        if (text.size() > 2 * maxFileSize) return std::nullopt;
    }
    std::string_view rest = text;
    // A line cut at its start is damage.
    if (cut) rest.remove_prefix(std::min(rest.find('\n'), rest.size()));
    std::vector<std::string> picks;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string emoji = pickedEmoji(rest.substr(0, end));
        if (!emoji.empty()) picks.push_back(std::move(emoji));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (picks.size() > historyLimit)
        picks.erase(picks.begin(), picks.end() - static_cast<std::ptrdiff_t>(historyLimit));
    return picks;
}

// The file that path names, through any symbolic links; nothing when a
// link leads nowhere.
std::optional<std::string> linkTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    const std::unique_ptr<char, decltype(&std::free)> target{::realpath(path.c_str(), nullptr),
                                                             &std::free};
    if (!target) return std::nullopt;
    return std::string{target.get()};
}

}  // namespace

std::string historyPath(std::string_view stateHome, std::string_view home) {
    // Relative values are invalid by the XDG base directory rules.
    if (stateHome.starts_with('/')) return std::string{stateHome} + "/emoji/history";
    if (home.starts_with('/')) return std::string{home} + "/.local/state/emoji/history";
    return {};
}

std::string pickedEmoji(std::string_view text) {
    if (text.empty() || text.size() > maxLine) return {};
    const std::string bare = withoutSkinTones(text);
    const std::string_view qualified = codemap::fullyQualified(bare);
    return codemap::emojiOrder(qualified) ? std::string{qualified} : std::string{};
}

std::vector<std::string> readHistory(const std::string& path) {
    if (path.empty()) return {};
    return readPicks(path).value_or(std::vector<std::string>{});
}

void recordPick(const std::string& path, std::string_view text) {
    const std::string emoji = pickedEmoji(text);
    const std::size_t slash = path.rfind('/');
    if (emoji.empty() || slash == std::string::npos || slash == 0) return;
    const std::string directory = path.substr(0, slash);
    if (!makeDirectories(directory)) return;

    // The lock spans reading, writing and renaming, so that no recorder
    // replaces the file with a copy that lacks another's pick.
    const std::string lockPath = path + ".lock";
    const Descriptor lock{::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    if (lock.get() < 0) return;
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return;
    }

    // A symbolic link, as dotfile managers make, stays one: its file is
    // replaced. One that leads nowhere is let be.
    const std::optional<std::string> file = linkTarget(path);
    if (!file) return;

    // A file that is there but cannot be read is not replaced by one that lacks its picks.
    std::optional<std::vector<std::string>> read = readPicks(*file);
    if (!read) return;
    std::vector<std::string>& picks = *read;
    picks.push_back(emoji);
    std::string contents;
    const std::size_t first = picks.size() > historyLimit ? picks.size() - historyLimit : 0;
    for (std::size_t at = first; at < picks.size(); ++at)
        contents.append(picks[at]).push_back('\n');

    // A pick that cannot be written is let be.
    [[maybe_unused]] const bool replaced = replaceFile(*file, contents);
}

}  // namespace emojifind
