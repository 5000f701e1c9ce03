// MIT licence: see LICENSE.
#include "emojicat/slices.hpp"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace emojicat {
namespace {

constexpr std::size_t maxWorkers = 4;
// A worker reads and converts its next slice while the last one is written.
constexpr std::size_t slotsPerWorker = 2;
// Below this, starting threads costs more than they save.
constexpr off_t minimumSize = 1024 * 1024;
// The whole lines of a slice, converted, and whatever finish() may add.
constexpr std::size_t slotOutputSize =
    Converter::outputBound(sliceSize) + Converter::outputBound(0);

// A worker fills a free slot, the caller takes a filled one and frees it,
// and a stopped slot sends its worker home.
enum class SlotState { free, filled, stopped };

// One slice of the file, as a worker read and converted it.
struct Slot {
    std::unique_ptr<char[]> in = std::make_unique_for_overwrite<char[]>(sliceSize);
    // Untouched room costs no memory: only the pages written become resident.
    std::unique_ptr<char[]> out = std::make_unique_for_overwrite<char[]>(slotOutputSize);
    std::atomic<SlotState> state{SlotState::free};
    std::size_t size = 0;  // bytes read; fewer than sliceSize at the end of the file
    int error = 0;         // errno of a failed read
    // in[0, headEnd) runs to the first line feed and in[tailStart, size) from
    // the last: they are left to the caller's converter. out holds the
    // conversion of the whole lines between.
    std::size_t headEnd = 0;
    std::size_t tailStart = 0;
    std::size_t outSize = 0;
};

std::size_t processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

// Reads as much of a slice as the file holds; returns its size or -errno.
ssize_t readSlice(int fd, char* into, off_t at) {
    std::size_t got = 0;
    while (got < sliceSize) {
        const ssize_t read = ::pread(fd, into + got, sliceSize - got, at + static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return -errno;
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return static_cast<ssize_t>(got);
}

void fillSlot(Slot& slot, int fd, off_t at, Direction direction) {
    const ssize_t read = readSlice(fd, slot.in.get(), at);
    slot.error = read < 0 ? static_cast<int>(-read) : 0;
    slot.size = read < 0 ? 0 : static_cast<std::size_t>(read);
    const std::string_view text{slot.in.get(), slot.size};
    const std::size_t firstLineFeed = text.find('\n');
    slot.headEnd = firstLineFeed == std::string_view::npos ? text.size() : firstLineFeed + 1;
    slot.tailStart = std::max(slot.headEnd, text.rfind('\n') + 1);
    Converter converter{direction};
    const std::span<char> out{slot.out.get(), slotOutputSize};
    const std::size_t converted =
        converter.feed(text.substr(slot.headEnd, slot.tailStart - slot.headEnd), out);
    slot.outSize = converted + converter.finish(out.subspan(converted));
}

class SliceReader {
public:
    SliceReader(int fd, off_t start, std::size_t sliceCount, std::size_t workerCount,
                Direction direction)
        : fd_{fd},
          start_{start},
          sliceCount_{sliceCount},
          workerCount_{workerCount},
          direction_{direction},
          slots_(workerCount * slotsPerWorker) {}

    // Throws std::system_error when a thread cannot be had; the destructor
    // still stops the ones that started.
    void start() {
        workers_.reserve(workerCount_);
        for (std::size_t worker = 0; worker < workerCount_; ++worker) {
            workers_.emplace_back([this, worker] { work(worker); });
        }
    }

    SliceReader(const SliceReader&) = delete;
    SliceReader& operator=(const SliceReader&) = delete;

    ~SliceReader() {
        for (Slot& slot : slots_) {
            slot.state.store(SlotState::stopped, std::memory_order_release);
            slot.state.notify_all();
        }
        for (std::thread& worker : workers_) worker.join();
    }

    // Waits for the slice to be read and converted.
    const Slot& take(std::size_t slice) {
        Slot& slot = slotOf(slice);
        slot.state.wait(SlotState::free, std::memory_order_acquire);
        return slot;
    }

    // Gives the slice's room back for a later slice.
    void release(std::size_t slice) {
        Slot& slot = slotOf(slice);
        slot.state.store(SlotState::free, std::memory_order_release);
        slot.state.notify_all();
    }

private:
    int fd_;
    off_t start_;
    std::size_t sliceCount_;
    std::size_t workerCount_;
    Direction direction_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;

    Slot& slotOf(std::size_t slice) {
        const std::size_t worker = slice % workerCount_;
        return slots_[worker * slotsPerWorker + (slice / workerCount_) % slotsPerWorker];
    }

    void work(std::size_t worker) {
        for (std::size_t slice = worker; slice < sliceCount_; slice += workerCount_) {
            Slot& slot = slotOf(slice);
            slot.state.wait(SlotState::filled, std::memory_order_acquire);
            if (slot.state.load(std::memory_order_acquire) == SlotState::stopped) return;
            fillSlot(slot, fd_, start_ + static_cast<off_t>(slice * sliceSize), direction_);
            SlotState expected = SlotState::free;
            if (!slot.state.compare_exchange_strong(expected, SlotState::filled,
                                                    std::memory_order_acq_rel)) {
                return;
            }
            slot.state.notify_all();
        }
    }
};

// Converts text with the caller's converter and writes what it gives out.
int feedAndWrite(Converter& converter, std::string_view text, std::span<char> out, Writer write) {
    if (text.empty()) return 0;
    return write({out.data(), converter.feed(text, out)});
}

// Writes a slice's output in order: its first line, which the caller's
// converter finishes, the lines its worker converted, and the start of its
// last line, which the caller's converter takes on.
int writeSlice(const Slot& slot, Converter& converter, std::span<char> out, Writer write) {
    const std::string_view text{slot.in.get(), slot.size};
    if (const int error = feedAndWrite(converter, text.substr(0, slot.headEnd), out, write)) {
        return error;
    }
    if (slot.outSize != 0) {
        if (const int error = write({slot.out.get(), slot.outSize})) return error;
    }
    return feedAndWrite(converter, text.substr(slot.tailStart), out, write);
}

}  // namespace

StreamResult convertInSlices(int fd, Converter& converter, std::span<char> out, Writer write) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || status.st_size - start < minimumSize) return {};
    const std::size_t workerCount = std::min(maxWorkers, processorCount());
    if (workerCount < 2) return {};
    const auto sliceCount =
        (static_cast<std::size_t>(status.st_size - start) + sliceSize - 1) / sliceSize;

    SliceReader reader{fd, start, sliceCount, workerCount, converter.direction()};
    try {
        reader.start();
    } catch (const std::system_error&) {
        return {};  // too few threads to be had: the plain read loop does it all
    }
    StreamResult result;
    off_t end = start;
    for (std::size_t slice = 0; slice < sliceCount; ++slice) {
        const Slot& slot = reader.take(slice);
        if (slot.error != 0) {
            result.readError = slot.error;
            break;
        }
        result.writeError = writeSlice(slot, converter, out, write);
        if (result.writeError != 0) break;
        end += static_cast<off_t>(slot.size);
        // The file ends here, or was cut short while being read.
        if (slot.size < sliceSize) break;
        reader.release(slice);
    }
    ::lseek(fd, end, SEEK_SET);
    return result;
}

}  // namespace emojicat
