// Runs the command line's logic on arbitrary argument vectors and checks the
// bytes and the status against a plain model of the rules.
// Each argument in the input ends at a NUL byte or at the end of the input,
// so "" is no argument at all and "\0" is one empty argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codemap/emoji_code_map.hpp"
#include "emoji/emoji_driver.hpp"
#include "expected_output.hpp"
#include "recording_sink.hpp"

namespace {

// Cuts the fuzzer's input into arguments, gives them to driver::runEmoji and to the model, and
// aborts on any difference. The expected listings and the table's fingerprint are computed once,
// before the first input, and shared by all runs. Input beyond this many arguments is ignored.
constexpr std::size_t maxArguments = 40;

std::uint64_t tableFingerprint() {
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&hash](std::string_view text) {
        for (const char byte : text) {
            hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
        }
        // Closes each text with a byte that UTF-8 never uses, so moving a character from a key to
        // its value changes the hash.
        hash = (hash ^ 0xFFU) * 1099511628211ULL;
    };
    for (const auto& row : codemap::emojiCodeMap) {
        mix(row.key);
        mix(row.value);
    }
    return hash;
}

const std::uint64_t pristineTable = tableFingerprint();

const std::string usageListing = expectedUsageListing();
const std::string completionList = expectedCompletionList();

struct Expected {
    std::string bytes;
    int status;
};

Expected model(const std::vector<std::string>& args) {
    const auto& rows = codemap::emojiCodeMap;
    // Only the first argument can ask for help, and any prefix will do: "--help" counts too.
    if (args.empty() || (args[0].size() >= 5 && args[0].ends_with("-help"))) {
        return {usageListing, 0};
    }
    std::string bytes;
    bool approx = false;
    std::string query;
    for (const auto& arg : args) {
        if (arg == "-a") {
            approx = true;
        } else if (arg == "-completion-list") {
            // Added once per occurrence, and kept in front of whatever the query gives.
            bytes.append(completionList);
        } else {
            // The last argument that is not an option wins.
            query = arg;
        }
    }
    // One colon at either end is enough to take the query as typed: "ok" is looked up as ":ok:",
    // but ":ok" stays ":ok".
    const bool hasColon = query.starts_with(':') || query.ends_with(':');
    const std::string key = hasColon ? query : ":" + query + ":";
    for (const auto& row : rows) {
        if (row.key == key) return {bytes.append(row.value).append("\n"), 0};
    }
    if (approx) {
        for (const auto& row : rows) {
            // Searches for the query without added colons; the first row in table order wins. An
            // empty query is found in every key.
            if (row.key.find(query) != std::string_view::npos) {
                return {bytes.append(row.value).append("\n"), 0};
            }
        }
    }
    return {bytes, 1};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string_view input{reinterpret_cast<const char*>(data), size};
    while (!input.empty() && args.size() < maxArguments) {
        const std::size_t end = std::min(input.find('\0'), input.size());
        args.emplace_back(input.substr(0, end));
        // Without the bound, a last argument with no NUL would remove one byte too many.
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    // Filled only once args is complete, because growing args could move the strings these
    // pointers refer to.
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());

    RecordingSink out;
    const int status = driver::runEmoji(argv, out);
    const Expected expected = model(args);
    // The table is hashed again after each run, so a driver that changed it is caught on that very
    // input.
    if (status != expected.status || out.bytes() != expected.bytes ||
        tableFingerprint() != pristineTable) {
        std::abort();
    }
    return 0;
}
