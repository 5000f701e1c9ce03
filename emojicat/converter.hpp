// Streaming conversion between :code: and emoji text. MIT licence: see LICENSE.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace emojicat {

enum class Direction {
    toEmoji,  // every :name: that emojicat knows becomes its emoji
    toCodes,  // every emoji that emojicat knows becomes its :name:
};

// How the text handed to a conversion ends.
enum class TextEnd {
    more,   // more input follows at once: hold back whatever may still change
    pause,  // the input may pause here: an emoji that ends in U+FE0F is taken as complete
    last,   // nothing follows
};

// The most bytes a conversion leaves unconsumed at the end of a text, waiting
// to see whether a code or an emoji goes on in the next input.
inline constexpr std::size_t maxHeldBack = 128;

// Where a conversion puts its output: the converted pieces are written into
// `room`, while a long unchanged stretch of the input is referenced in place,
// so that it goes to the output without a copy. The pieces, in order, make the
// output; they stay valid as long as the input and the room do.
class Output {
public:
    Output(std::span<char> room, std::span<iovec> pieces) : room_{room}, pieces_{pieces} {}

    // The room and the pieces that a text of this size may need.
    [[nodiscard]] static constexpr std::size_t roomFor(std::size_t textSize) {
        return textSize * maxGrowth + slack;
    }
    [[nodiscard]] static constexpr std::size_t piecesFor(std::size_t textSize) {
        return 2 * (textSize / longStretch) + 2;
    }

    [[nodiscard]] std::span<const iovec> pieces() const { return pieces_.first(count_); }
    [[nodiscard]] std::size_t size() const;
    void clear() {
        count_ = 0;
        used_ = 0;
    }

    // No more than this in the room: a longer unchanged stretch is referenced.
    static constexpr std::size_t longStretch = 4096;
    // Converting multiplies one code or emoji by at most this much.
    static constexpr std::size_t maxGrowth = 16;
    // Room past the end for copies in fixed-size blocks.
    static constexpr std::size_t slack = 128;

private:
    friend class Writer;
    std::span<char> room_;
    std::span<iovec> pieces_;
    std::size_t count_ = 0;
    std::size_t used_ = 0;
};

// Converts a text that arrives in parts and hands out the converted text as
// soon as no later input can change it. Each call gets the bytes that the
// last one left unconsumed followed by the new input; the output is the same
// however the input is cut, but for an emoji that ends in U+FE0F right at a
// pause. Nothing is allocated.
class Converter {
public:
    explicit Converter(Direction direction) : direction_{direction} {}

    [[nodiscard]] Direction direction() const { return direction_; }

    // Appends the conversion of text to out and returns how many bytes of
    // text it took; the rest, at most maxHeldBack bytes, is to be handed in
    // again at the start of the next call. With TextEnd::last it takes all.
    std::size_t convert(std::string_view text, TextEnd end, Output& out);

private:
    Direction direction_;
    // -r: the last code point before the text, when it belongs to a grapheme
    // cluster that has been written already, and utf8proc's break state
    // after it; noCodePoint when the text begins a cluster.
    static constexpr std::int32_t noCodePoint = -2;
    std::int32_t before_ = noCodePoint;
    std::int32_t breakState_ = 0;
};

}  // namespace emojicat
