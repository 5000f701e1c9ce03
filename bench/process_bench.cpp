// Times two commands run alternately, A B A B ..., each as a whole process
// with standard output on /dev/null, and prints the median wall time of
// each and the median of the pairwise ratios B/A.
// Usage: process_bench PAIRS A-PROGRAM [ARG...] --vs B-PROGRAM [ARG...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

double runOnce(const std::vector<char*>& argv) {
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
    waitpid(pid, &status, 0);
    const auto stop = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::micro>(stop - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: process_bench PAIRS A [ARG...] --vs B [ARG...]\n");
        return 2;
    }
    const int pairs = std::atoi(argv[1]);
    std::vector<char*> a;
    std::vector<char*> b;
    std::vector<char*>* current = &a;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view{argv[i]} == "--vs") {
            current = &b;
        } else {
            current->push_back(argv[i]);
        }
    }
    a.push_back(nullptr);
    b.push_back(nullptr);

    for (int i = 0; i < 5; ++i) {  // warm the page cache and the branch predictors
        runOnce(a);
        runOnce(b);
    }
    std::vector<double> timesA;
    std::vector<double> timesB;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        timesA.push_back(runOnce(a));
        timesB.push_back(runOnce(b));
        ratios.push_back(timesB.back() / timesA.back());
    }
    std::printf("%.1f %.1f %.3f\n", median(timesA), median(timesB), median(ratios));
    return 0;
}
