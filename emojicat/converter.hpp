// Streaming conversion between :code: and emoji text. MIT licence: see LICENSE.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace emojicat {

enum class Direction {
    toEmoji,  // every :name: of the table becomes its emoji text
    toCodes,  // every emoji text of the table becomes its :name:
};

// The most bytes a conversion holds back at the end of a chunk, waiting to
// see whether a code or an emoji goes on in the next one.
inline constexpr std::size_t maxHeldBack = 64;

// More than converting one code or emoji multiplies its size by (the most
// is ":cloud_with_lightning_and_rain:" for the three bytes of U+26C8).
inline constexpr std::size_t maxGrowth = 16;

// Feeds on text in chunks of any size and hands out the converted text as
// soon as no later input can change it. The output is the same however the
// input is cut; nothing is allocated, nothing is kept but the held-back tail.
class Converter {
public:
    explicit Converter(Direction direction) : direction_{direction} {}

    [[nodiscard]] Direction direction() const { return direction_; }

    // The room that out must offer to feed a chunk of this size, or to finish.
    [[nodiscard]] static constexpr std::size_t outputBound(std::size_t chunkSize) {
        return (chunkSize + maxHeldBack) * maxGrowth + slack;
    }

    // Writes to out the converted text of everything fed so far, less the
    // held-back tail, and returns the number of bytes written.
    std::size_t feed(std::string_view chunk, std::span<char> out);

    // Ends the input: writes the converted held-back tail and returns its size.
    std::size_t finish(std::span<char> out);

private:
    // Room past the end of the output for copies in fixed-size blocks.
    static constexpr std::size_t slack = 128;

    Direction direction_;
    std::array<char, maxHeldBack> held_{};
    std::size_t heldSize_ = 0;

    struct Converted {
        std::size_t consumed;  // input bytes settled; the rest waits for more input
        std::size_t written;
    };
    [[nodiscard]] Converted convert(std::string_view in, bool atEnd, char* out) const;
    void holdBack(std::string_view tail);
};

}  // namespace emojicat
