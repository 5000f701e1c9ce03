// MIT licence: see LICENSE.
#include "emojifind/files.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cli/hosted_command.hpp"

namespace emojifind {

// Builds directory paths one prefix at a time and swaps complete files into place, reporting
// failure as false. For /a/b the loop makes /a, then /a/b, where npos makes substr take the whole
// path; EEXIST counts as success. replaceFile creates no directories, so its caller needs them
// made first.
bool makeDirectories(const std::string& directory) {
    for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool replaceFile(const std::string& path, std::string_view bytes) {
    // A write past the limit on a file's size (ulimit -f) would end the
    // process with SIGXFSZ.
    rlimit sizeLimit{};
    if (::getrlimit(RLIMIT_FSIZE, &sizeLimit) == 0 && sizeLimit.rlim_cur != RLIM_INFINITY &&
        bytes.size() > sizeLimit.rlim_cur)
        return false;
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written =
        ::fchmod(fd, 0600) == 0 && cli::writeAll(fd, bytes) == 0 && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write, and an error from close itself also
    // prevents the rename.
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace emojifind
