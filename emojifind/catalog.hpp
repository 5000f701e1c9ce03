// The emoji that emojifind searches, with the folded words of their codes,
// names and keywords in each language searched. MIT licence: see LICENSE.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emojifind/fold.hpp"
#include "emojifind/known.hpp"

namespace emojifind {

// Where a field's text comes from: codes and names rank before keywords.
enum class FieldKind : std::uint8_t { code, name, keyword };

// A run of folded words, stored one after the other, so that the field's
// words joined without separators are one stretch of the catalog's text.
struct Field {
    std::uint32_t firstWord;
    std::uint16_t wordCount;
    FieldKind kind;
    // 1 for a keyword that fits so many emoji that it says little about each.
    std::uint8_t common;
};

struct Word {
    std::uint32_t offset;
    std::uint32_t size;
};

// One emoji in one language: its fields and the short name shown for it.
struct Side {
    std::uint32_t firstField = 0;
    std::uint32_t fieldCount = 0;
    std::uint32_t nameOffset = 0;
    std::uint32_t nameSize = 0;
};

// What a language gives an emoji; the tags and the description are
// gemoji's, in English.
struct Annotation {
    std::string name;
    std::string keywords;  // joined by " | "
    std::string_view description;
    std::string_view tags;
};

class Catalog {
public:
    // The catalog for the languages, most wanted first, each a CLDR locale
    // read from cldrDir (a language without files is left out); English
    // comes last, or right after the first English one (en_GB's words, then
    // en's).
    Catalog(std::span<const std::string> languages, const std::string& cldrDir, Folder& folder);

    // The catalog as bytes, and back: nothing if the bytes are not one.
    // The bytes must start at an address aligned for any of the arrays and
    // outlive the catalog, which holds keeper to keep them.
    [[nodiscard]] std::string serialize() const;
    [[nodiscard]] static std::optional<Catalog> deserialize(std::string_view bytes,
                                                            std::shared_ptr<const void> keeper);

    // The folder's ASCII keys when the catalog was made, if it had them.
    [[nodiscard]] const std::optional<Folder::AsciiKeys>& asciiKeys() const { return asciiKeys_; }
    [[nodiscard]] std::span<const Folder::LetterKey> letterKeys() const { return letterKeys_; }

    [[nodiscard]] static std::size_t size() { return knownEmoji.size(); }
    [[nodiscard]] std::size_t sideCount() const { return sideCount_; }
    [[nodiscard]] std::size_t englishSide() const { return englishSide_; }
    [[nodiscard]] const Side& side(std::size_t index, std::size_t language) const {
        return sides_[index * sideCount_ + language];
    }
    [[nodiscard]] const Side& codeSide(std::size_t index) const { return codeSides_[index]; }
    [[nodiscard]] std::span<const Field> fields(const Side& side) const {
        return fields_.subspan(side.firstField, side.fieldCount);
    }
    [[nodiscard]] std::span<const Word> words(const Field& field) const {
        return words_.subspan(field.firstWord, field.wordCount);
    }
    [[nodiscard]] std::string_view text(const Word& word) const {
        return text_.substr(word.offset, word.size);
    }
    // The field's words joined without separators.
    [[nodiscard]] std::string_view joined(const Field& field) const;
    // The short name: in the language if it has one, else in English.
    [[nodiscard]] std::string_view name(std::size_t index, std::size_t language) const;

private:
    Catalog() = default;
    static std::vector<Annotation> english();
    static std::vector<Annotation> readLanguage(std::string_view locale, const std::string& cldrDir);
    void addSide(std::size_t index, std::size_t language, const Annotation& annotation,
                 Folder& folder);
    void addCodes(std::size_t index, Folder& folder);
    // Adds the field if it has a word; returns how many it added.
    std::uint32_t addField(std::string_view text, FieldKind kind, Folder& folder);
    void markCommonKeywords(std::size_t language);
    [[nodiscard]] bool consistent() const;

    // What a new catalog is built in.
    struct Arrays {
        std::vector<Side> sides;
        std::vector<Side> codeSides;
        std::vector<Field> fields;
        std::vector<Word> words;
        std::string text;  // the folded words, and the names as written
    };
    void view(const Arrays& arrays);

    std::uint32_t sideCount_ = 0;
    std::uint32_t englishSide_ = 0;
    std::optional<Folder::AsciiKeys> asciiKeys_;
    std::vector<Folder::LetterKey> letterKeys_;
    std::shared_ptr<Arrays> built_;
    std::shared_ptr<const void> keeper_;  // for a catalog read from bytes
    std::span<const Side> sides_;
    std::span<const Side> codeSides_;
    std::span<const Field> fields_;
    std::span<const Word> words_;
    std::string_view text_;
};

}  // namespace emojifind
