// MIT licence: see LICENSE.
#include "emojifind/cache.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uvernum.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "emojifind/files.hpp"
#include "emojifind/languages.hpp"

namespace emojifind {
namespace {

constexpr std::string_view magic = "emojifind catalog 3\n";
// Far more than any catalog; a larger file is not read.
constexpr std::size_t maxCacheSize = std::size_t{256} << 20;

// Returns false when the file is missing. The change time stands for what
// the modification time misses: a chmod that makes an unreadable file
// readable.
bool appendFileIdentity(std::string& out, const char* path) {
    struct stat status {};
    out.append(path).push_back(' ');
    if (::stat(path, &status) != 0) {
        out.append("missing\n");
        return false;
    }
    for (const auto number :
         {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::uint64_t>(status.st_mtim.tv_sec),
          static_cast<std::uint64_t>(status.st_mtim.tv_nsec),
          static_cast<std::uint64_t>(status.st_ctim.tv_sec),
          static_cast<std::uint64_t>(status.st_ctim.tv_nsec)}) {
        out.append(std::to_string(number)).push_back(' ');
    }
    out.push_back('\n');
    return true;
}

// What the catalog is made from: this program (and so its built-in data and
// the ICU it was built for) and every CLDR file it reads or would read.
// Empty when the program's own file cannot be told (no /proc).
std::string fingerprint(std::span<const std::string> languages, const std::string& cldrDir) {
    std::string out{magic};
    out.append(EMOJIFIND_VERSION " ICU " U_ICU_VERSION "\n");
    if (!appendFileIdentity(out, "/proc/self/exe")) return {};
    for (const std::string& language : languages) {
        out.append("language ").append(language).push_back('\n');
        for (const std::string& link : localeChain(language)) {
            if (link == "en") break;
            for (const char* part : {"/annotations/", "/annotationsDerived/"}) {
                // A missing file is part of the fingerprint too.
                [[maybe_unused]] const bool found = appendFileIdentity(out, (cldrDir + part + link + ".xml").c_str());
            }
        }
    }
    return out;
}

// A file mapped read-only, while the catalog read from it lives. Mapped
// rather than read: its pages come from the page cache without a copy.
class Mapping {
public:
    Mapping(void* address, std::size_t size) : address_{address}, size_{size} {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { ::munmap(address_, size_); }
    [[nodiscard]] std::string_view bytes() const { return {static_cast<const char*>(address_), size_}; }

private:
    void* address_;
    std::size_t size_;
};

std::shared_ptr<const Mapping> mapFile(const std::string& path) {
    // Not blocked by a FIFO in its place.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    void* address = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::size_t>(status.st_size) <= maxCacheSize) {
        size = static_cast<std::size_t>(status.st_size);
        address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    ::close(fd);
    return address == MAP_FAILED ? nullptr : std::make_shared<const Mapping>(address, size);
}

// The fingerprint, then zeros up to where the catalog's arrays are aligned.
std::size_t payloadOffset(const std::string& identity) {
    return (identity.size() + 7) / 8 * 8;
}

}  // namespace

std::string cacheDirectory(std::string_view cacheHome, std::string_view home) {
    if (cacheHome.starts_with('/')) return std::string{cacheHome} + "/emoji";
    if (home.starts_with('/')) return std::string{home} + "/.cache/emoji";
    return {};
}

Catalog loadCatalog(std::span<const std::string> languages, const std::string& cldrDir,
                    const std::string& cacheDir, Folder& folder) {
    if (cacheDir.empty()) return Catalog{languages, cldrDir, folder};
    std::string name = "find";
    for (const std::string& language : languages) name.append("-").append(language);
    const std::string path = cacheDir + "/" + name + ".cache";
    const std::string identity = fingerprint(languages, cldrDir);
    if (identity.empty()) return Catalog{languages, cldrDir, folder};

    // A file that another run replaces meanwhile stays whole: this run keeps
    // the mapping of the one it opened.
    if (const std::shared_ptr<const Mapping> mapping = mapFile(path)) {
        const std::string_view bytes = mapping->bytes();
        if (bytes.starts_with(identity) && bytes.size() >= payloadOffset(identity)) {
            if (std::optional<Catalog> catalog =
                    Catalog::deserialize(bytes.substr(payloadOffset(identity)), mapping)) {
                // The same program made it, with the same ICU: its keys hold.
                if (catalog->asciiKeys()) folder.useAsciiKeys(*catalog->asciiKeys());
                folder.useLetterKeys(catalog->letterKeys());
                return std::move(*catalog);
            }
        }
    }
    Catalog catalog{languages, cldrDir, folder};
    // Folded without the collator, the catalog would not match what later runs fold with it.
    if (!folder.withoutCollator() && makeDirectories(cacheDir)) {
        std::string bytes = identity;
        bytes.resize(payloadOffset(identity), '\0');
        // A cache that cannot be written costs only time.
        [[maybe_unused]] const bool replaced = replaceFile(path, bytes + catalog.serialize());
    }
    return catalog;
}

}  // namespace emojifind
