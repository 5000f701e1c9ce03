// Words and their folded forms, the forms that searching compares. MIT
// licence: see LICENSE.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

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
// strasse): the primary level of its sort key in Unicode's root collation.
// The sort key of a word's first letters is, but for a few scripts that
// reorder vowels (Thai, Lao), the start of the word's: so a folded prefix
// is a prefix of the folded word. Words of ASCII letters and digits are
// put together from each letter's key where the collator's keys allow it.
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

    // The one-byte keys of the ASCII letters and digits (0 for the other
    // characters), if keys put together from them are the collator's.
    using AsciiKeys = std::array<char, 128>;
    [[nodiscard]] std::optional<AsciiKeys> asciiKeys();
    // Keys that an earlier asciiKeys() of the same ICU gave: ASCII words are
    // then folded without opening the collator.
    void useAsciiKeys(const AsciiKeys& keys);

    // A letter beyond ASCII whose key is made of ASCII letters' and digits'
    // keys (é as e, ß as ss, œ as oe) and goes together with theirs and with
    // the other such letters' as the collator's own keys do. The folder
    // learns them from the words it folds with the collator; words of
    // these and ASCII letters are then folded without it.
    struct LetterKey {
        char32_t point;
        std::uint8_t size;
        std::array<char, 3> bytes;
    };
    [[nodiscard]] std::span<const LetterKey> letterKeys() const { return letters_; }
    // Keys that an earlier letterKeys() of the same ICU gave, sorted by point.
    void useLetterKeys(std::span<const LetterKey> keys) { letters_.assign(keys.begin(), keys.end()); }

    // Whether ICU's collator could not be opened (its library missing, or
    // memory short): words were then folded by ASCII case alone, and a
    // folder with the collator folds them otherwise.
    [[nodiscard]] bool withoutCollator() const { return collatorFailed_; }

private:
    bool foldByTable(std::string_view word, std::string& out) const;
    void learnLetters(std::string_view word);
    bool learnLetter(char32_t point);
    void foldWithCollator(std::string_view word, std::string& out);
    bool openCollator();
    std::string sortKey(std::string_view text);

    UCollator* collator_ = nullptr;
    bool collatorFailed_ = false;
    // Each ASCII letter's and digit's one-byte key, 0 for the others, when
    // every key is one byte and keys put together equal the collator's.
    AsciiKeys asciiKey_{};
    bool asciiByTable_ = false;
    std::vector<LetterKey> letters_;     // sorted by point
    std::vector<char32_t> notLetters_;   // tried and refused, sorted
    std::u16string utf16_;
    std::string key_;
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
