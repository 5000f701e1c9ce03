// The built-in short-code table. MIT licence: see LICENSE.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace codemap {

// key is ":" + name + ":"; value is UTF-8 emoji text, possibly empty.
struct EmojiRow {
    std::string_view key;
    std::string_view value;
};

// Bounds that every row keeps, checked when the table is compiled.
inline constexpr std::size_t maxKeySize = 38;
inline constexpr std::size_t maxValueSize = 27;

// The table: exact lookup and iteration in ascending order of name.
class EmojiCodeMap {
public:
    class Iterator {
    public:
        using value_type = EmojiRow;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(std::size_t index) : index_{index} {}
        [[nodiscard]] EmojiRow operator*() const;
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) { return Iterator{index_++}; }
        friend bool operator==(Iterator, Iterator) = default;

    private:
        std::size_t index_ = 0;
    };

    // Exact, byte-wise lookup; a found row may have an empty value.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view key) const;

    [[nodiscard]] EmojiRow operator[](std::size_t index) const;
    [[nodiscard]] Iterator begin() const { return Iterator{0}; }
    [[nodiscard]] Iterator end() const { return Iterator{size()}; }
    [[nodiscard]] std::size_t size() const;
};

// Complete before main starts: the table is packed at compile time.
extern const EmojiCodeMap emojiCodeMap;

}  // namespace codemap
