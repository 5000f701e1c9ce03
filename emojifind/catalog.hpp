// The emoji that emojifind searches, with the folded words of their codes,
// names and keywords in each language searched. MIT licence: see LICENSE.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "emojifind/fold.hpp"

namespace emojifind {

// Where a field's text comes from; a name is shown, keywords are weighed.
enum class FieldKind : std::uint8_t { code, name, keyword };

// A run of folded words, stored one after the other, so that the field's
// words joined without separators are one stretch of the catalog's text.
struct Field {
    std::uint32_t firstWord;
    std::uint16_t wordCount;
    FieldKind kind;
    // A keyword that fits so many emoji that it says little about each.
    bool common;
};

struct Word {
    std::uint32_t offset;
    std::uint16_t size;
};

// One emoji in one language: its fields and the short name shown for it.
struct Side {
    std::uint32_t firstField = 0;
    std::uint16_t fieldCount = 0;
    std::uint16_t nameWords = 0;  // for ranking: fewer and shorter first
    std::uint16_t nameLength = 0;
    std::uint32_t nameOffset = 0;
    std::uint16_t nameSize = 0;
};

struct Entry {
    std::string_view emoji;  // fully qualified
    std::string_view firstCode;  // in name order, with colons
    std::uint16_t order;     // Unicode's emoji order
    Side codes;              // the short codes, a field each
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
    // read from cldrDir (missing files are left out); English always comes
    // last unless one of the languages is English.
    Catalog(std::span<const std::string> languages, const std::string& cldrDir, Folder& folder);

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] std::size_t sideCount() const { return sideCount_; }
    [[nodiscard]] std::size_t englishSide() const { return englishSide_; }
    [[nodiscard]] const Entry& entry(std::size_t index) const { return entries_[index]; }
    [[nodiscard]] const Side& side(std::size_t index, std::size_t language) const {
        return sides_[index * sideCount_ + language];
    }
    [[nodiscard]] std::span<const Field> fields(const Side& side) const {
        return {fields_.data() + side.firstField, side.fieldCount};
    }
    [[nodiscard]] std::span<const Word> words(const Field& field) const {
        return {words_.data() + field.firstWord, field.wordCount};
    }
    [[nodiscard]] std::string_view text(const Word& word) const {
        return std::string_view{text_}.substr(word.offset, word.size);
    }
    // The field's words joined without separators.
    [[nodiscard]] std::string_view joined(const Field& field) const;
    // The short name: in the language if it has one, else in English.
    [[nodiscard]] std::string_view name(std::size_t index, std::size_t language) const;

    // The entry of an emoji in any qualification, if it is one.
    [[nodiscard]] const Entry* find(std::string_view emoji) const;
    [[nodiscard]] std::size_t indexOf(const Entry& entry) const {
        return static_cast<std::size_t>(&entry - entries_.data());
    }

private:
    void addEntries();
    std::vector<Annotation> readLanguage(std::string_view locale, const std::string& cldrDir) const;
    std::vector<Annotation> english() const;
    void addSide(std::size_t index, std::size_t language, const Annotation& annotation,
                 Folder& folder);
    void addCodes(std::size_t index, Folder& folder);
    // Adds the field if it has a word; returns how many it added.
    std::uint32_t addField(std::string_view text, FieldKind kind, Folder& folder);
    void markCommonKeywords(std::size_t language);

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::uint32_t> indexByBareEmoji_;
    std::vector<std::pair<std::uint32_t, std::string_view>> codes_;  // entry, code
    std::size_t sideCount_ = 0;
    std::size_t englishSide_ = 0;
    std::vector<Side> sides_;
    std::vector<Field> fields_;
    std::vector<Word> words_;
    std::string text_;  // the folded words, and the names as written
};

// The emoji text without U+FE0F, as CLDR writes it.
[[nodiscard]] std::string withoutSelectors(std::string_view emoji);

}  // namespace emojifind
