// Words and their folded forms, the forms that searching compares. MIT
// licence: see LICENSE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct UCollator;
struct UCollationElements;

namespace emojifind {

// Calls each(word) for each word of a UTF-8 text: each longest run of
// letters, digits and combining marks. Anything else separates words.
template <typename Each>
void forEachWord(std::string_view text, Each&& each);

bool isWordCharacter(char32_t point);
// The code point that starts at text[at] and the index after it; a byte
// that starts no well-formed character gives U+FFFD and the next index.
std::pair<char32_t, std::size_t> nextCodePoint(std::string_view text, std::size_t at);

// Folds a word so that two words compare equal when they differ only in
// case, accents or ligatures (fusée and fusee, cœur and coeur, Straße and
// strasse): the primary collation weights of Unicode's root collation,
// each written as the ASCII letter or digit that has that weight, or else
// as a private-use character. ASCII text is folded without ICU; the
// collator is opened for the first word that needs it.
class Folder {
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // Appends the folded form of word to out.
    void fold(std::string_view word, std::string& out);
    [[nodiscard]] std::string fold(std::string_view word) {
        std::string out;
        fold(word, out);
        return out;
    }

private:
    void foldWithCollator(std::string_view run, std::string& out);
    bool openCollator();

    UCollator* collator_ = nullptr;
    UCollationElements* elements_ = nullptr;
    bool collatorFailed_ = false;
    std::unordered_map<std::uint32_t, char> asciiOfPrimary_;
    std::u16string utf16_;
};

template <typename Each>
void forEachWord(std::string_view text, Each&& each) {
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto [point, next] = nextCodePoint(text, at);
        if (!isWordCharacter(point)) {
            if (at > start) each(text.substr(start, at - start));
            start = next;
        }
        at = next;
    }
    if (at > start) each(text.substr(start, at - start));
}

}  // namespace emojifind
