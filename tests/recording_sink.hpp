// An output sink that keeps every piece it is handed; shared by the tests
// and the benchmark's floor generator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emoji/emoji_driver.hpp"

class RecordingSink final : public driver::OutputSink {
public:
    void write(std::string_view piece) override { pieces.emplace_back(piece); }

    [[nodiscard]] std::string bytes() const {
        std::string all;
        for (const auto& piece : pieces) all += piece;
        return all;
    }

    std::vector<std::string> pieces;
};
