// Times commands run in rotating turns, A B C, B C A, C A B, ..., each as a
// whole process with standard output on /dev/null. Every program file is
// first dropped from the page cache and read back, so that all start from
// the same cache state.
// Prints one line per command: the median wall time in microseconds, the
// median count of minor page faults, then for every command K the median of
// the per-round ratios of this command's time to K's.
// Usage: process_bench ROUNDS A-PROGRAM [ARG...] --vs B-PROGRAM [ARG...] ...
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double micros;
    double minorFaults;
};

Sample runOnce(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return {std::chrono::duration<double, std::micro>(stop - start).count(),
            static_cast<double>(usage.ru_minflt)};
}

// Written-back, dropped, then read through: the state of a binary that has
// been installed a while ago and run once since.
void rereadIntoPageCache(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return;  // found on PATH by posix_spawnp; left as it is
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::array<char, 65536> buffer{};
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: process_bench ROUNDS A [ARG...] --vs B [ARG...] ...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::string_view{argv[i]} == "--vs") {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    for (auto& command : commands) {
        rereadIntoPageCache(command[0]);
        command.push_back(nullptr);
    }

    for (int i = 0; i < 5; ++i) {  // warm the branch predictors and the kernel's caches
        for (const auto& command : commands) runOnce(command);
    }
    std::vector<std::vector<double>> times(commands.size());
    std::vector<std::vector<double>> faults(commands.size());
    for (int round = 0; round < rounds; ++round) {
        for (auto& time : times) time.emplace_back();
        // Each round starts one command further on, so that every command
        // follows every other equally often: a heavy process leaves work
        // behind (freeing its memory) that would always slow the same one.
        for (std::size_t step = 0; step < commands.size(); ++step) {
            const std::size_t c = (static_cast<std::size_t>(round) + step) % commands.size();
            const Sample sample = runOnce(commands[c]);
            times[c].back() = sample.micros;
            faults[c].push_back(sample.minorFaults);
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::printf("%.1f %.0f", median(times[c]), median(faults[c]));
        for (std::size_t k = 0; k < commands.size(); ++k) {
            std::vector<double> ratios;
            for (int round = 0; round < rounds; ++round) {
                ratios.push_back(times[c][round] / times[k][round]);
            }
            std::printf(" %.3f", median(ratios));
        }
        std::printf("\n");
    }
    return 0;
}
