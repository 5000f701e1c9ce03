// In-process costs of the table and the driver's searches.
#include <benchmark/benchmark.h>

#include <string_view>

#include "codemap/emoji_code_map.hpp"
#include "driver/emoji_driver.hpp"

namespace {

const codemap::EmojiCodeMap& allEmoji = codemap::emojiCodeMap;

// What start-up would cost if the index were built at run time.
void tableConstruction(benchmark::State& state) {
    for (auto _ : state) {
        auto map = codemap::buildEmojiCodeMap(allEmoji.rows);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(tableConstruction);

void exactLookup(benchmark::State& state, std::string_view key) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(allEmoji.find(key));
    }
}
BENCHMARK_CAPTURE(exactLookup, hit, std::string_view{":smile:"});
BENCHMARK_CAPTURE(exactLookup, miss, std::string_view{":no_key_has_this:"});

void approxScanThatMisses(benchmark::State& state) {
    std::string_view query = "no_key_has_this";
    for (auto _ : state) {
        benchmark::DoNotOptimize(query);
        benchmark::DoNotOptimize(driver::findApprox(allEmoji, query));
    }
}
BENCHMARK(approxScanThatMisses);

void oneIteration(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& row : allEmoji) {
            bytes += row.key.size() + row.value.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(oneIteration);

}  // namespace

BENCHMARK_MAIN();
