// In-process costs of the table and the driver's searches.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "codemap/emoji_code_map.hpp"
#include "codemap/emoji_rows.hpp"
#include "codemap/packed_table.hpp"
#include "emoji/emoji_driver.hpp"

namespace {

// Measures table packing, exact lookups, whole driver runs and a walk over all rows, each in a
// loop that the benchmark library repeats until its timing settles. Lookups and the walk read the
// constant table through allEmoji, while tableConstruction packs a fresh one on each pass.
// DoNotOptimize keeps results that nothing else reads from being optimised away.
const codemap::EmojiCodeMap& allEmoji = codemap::emojiCodeMap;

// What start-up would cost if the table were packed and indexed at run time.
void tableConstruction(benchmark::State& state) {
    // A template argument of the packing call, so it has to be a constant and its computation is
    // not timed.
    constexpr std::size_t textSize = codemap::packedTextSize(codemap::emojiRows);
    for (auto _ : state) {
        auto table =
            codemap::packEmojiRows<std::size(codemap::emojiRows), textSize>(codemap::emojiRows);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(tableConstruction);

void exactLookup(benchmark::State& state, std::string_view key) {
    for (auto _ : state) {
        // Makes the key opaque to the compiler, which could otherwise specialise the lookup for
        // this one literal.
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(allEmoji.find(key));
    }
}
BENCHMARK_CAPTURE(exactLookup, hit, std::string_view{":smile:"});
BENCHMARK_CAPTURE(exactLookup, miss, std::string_view{":no_key_has_this:"});

// Takes the pieces and drops them, so that only the driver's work is timed.
class DiscardingSink final : public driver::OutputSink {
public:
    void write(std::string_view piece) override { benchmark::DoNotOptimize(piece); }
};

void wholeRun(benchmark::State& state, std::vector<const char*> args) {
    // The sink and the arguments exist before the loop, so building them is not timed.
    DiscardingSink out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(args.data());
        benchmark::DoNotOptimize(driver::runEmoji(args, out));
    }
}
BENCHMARK_CAPTURE(wholeRun, lookup, std::vector<const char*>{"smile"});
BENCHMARK_CAPTURE(wholeRun, approxScanThatMisses,
                  std::vector<const char*>{"-a", "no_key_has_this"});
BENCHMARK_CAPTURE(wholeRun, usageListing, std::vector<const char*>{});
BENCHMARK_CAPTURE(wholeRun, completionList, std::vector<const char*>{"-completion-list"});

void oneIteration(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& row : allEmoji) {
            // Adds up sizes only, so the text bytes themselves are not read here.
            bytes += row.key.size() + row.value.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(oneIteration);

}  // namespace

BENCHMARK_MAIN();
