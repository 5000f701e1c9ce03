// MIT licence: see LICENSE.
#include "emojifind/catalog.hpp"

#include <algorithm>
#include <array>

#include "codemap/known_emoji.hpp"
#include "emojifind/cldr.hpp"
#include "emojifind/english_annotations.hpp"
#include "emojifind/languages.hpp"

namespace emojifind {
namespace {

constexpr std::string_view selector = "\xEF\xB8\x8F";  // U+FE0F
constexpr std::uint16_t noOrder = 0xFFFF;
// A keyword that more than one emoji in this many has weighs less.
constexpr std::size_t commonKeywordShare = 50;

// Calls each(part) for the parts of a text joined by "|", trimmed.
template <typename Each>
void forEachPart(std::string_view text, Each&& each) {
    while (!text.empty()) {
        const std::size_t bar = std::min(text.find('|'), text.size());
        std::string_view part = text.substr(0, bar);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) each(part);
        text.remove_prefix(std::min(bar + 1, text.size()));
    }
}

const EnglishAnnotation* findEnglish(std::string_view emoji) {
    const auto* found = std::lower_bound(
        std::begin(englishAnnotations), std::end(englishAnnotations), emoji,
        [](const EnglishAnnotation& row, std::string_view key) { return row.emoji < key; });
    return found != std::end(englishAnnotations) && found->emoji == emoji ? found : nullptr;
}

}  // namespace

std::string withoutSelectors(std::string_view emoji) {
    std::string bare;
    bare.reserve(emoji.size());
    while (!emoji.empty()) {
        if (emoji.starts_with(selector)) {
            emoji.remove_prefix(selector.size());
        } else {
            bare.push_back(emoji.front());
            emoji.remove_prefix(1);
        }
    }
    return bare;
}

Catalog::Catalog(std::span<const std::string> languages, const std::string& cldrDir,
                 Folder& folder) {
    addEntries();
    std::vector<std::vector<Annotation>> annotations;
    bool hasEnglish = false;
    for (const std::string& language : languages) {
        if (isEnglish(language)) {
            if (hasEnglish) continue;
            hasEnglish = true;
            englishSide_ = annotations.size();
        }
        std::vector<Annotation> found = readLanguage(language, cldrDir);
        if (!found.empty()) annotations.push_back(std::move(found));
    }
    if (!hasEnglish) {
        englishSide_ = annotations.size();
        annotations.push_back(english());
    }

    sideCount_ = annotations.size();
    sides_.resize(entries_.size() * sideCount_);
    for (std::size_t language = 0; language < sideCount_; ++language) {
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            addSide(index, language, annotations[language][index], folder);
        }
        markCommonKeywords(language);
    }
    for (std::size_t index = 0; index < entries_.size(); ++index) addCodes(index, folder);
}

void Catalog::addEntries() {
    std::unordered_map<std::string_view, std::uint32_t> byEmoji;
    for (const codemap::EmojiRow& row : codemap::knownEmojiRows) {
        if (row.value.empty()) continue;
        const auto [at, added] = byEmoji.emplace(row.value, static_cast<std::uint32_t>(entries_.size()));
        if (added) {
            entries_.push_back({row.value, row.key, codemap::emojiOrder(row.value).value_or(noOrder), {}});
            indexByBareEmoji_.emplace(withoutSelectors(row.value), at->second);
        }
        codes_.emplace_back(at->second, row.key);
    }
    // knownEmojiRows is in name order: each entry's first code is its first.
    std::stable_sort(codes_.begin(), codes_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<Annotation> Catalog::english() const {
    std::vector<Annotation> annotations(entries_.size());
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (const EnglishAnnotation* row = findEnglish(entries_[index].emoji)) {
            annotations[index] = {std::string{row->name}, std::string{row->keywords},
                                  row->description, row->tags};
        }
    }
    return annotations;
}

std::vector<Annotation> Catalog::readLanguage(std::string_view locale,
                                              const std::string& cldrDir) const {
    std::vector<Annotation> annotations(entries_.size());
    bool found = false;
    for (const std::string& link : localeChain(locale)) {
        // The built-in English stands for CLDR's en, with or without CLDR.
        if (link == "en") break;
        for (const char* part : {"/annotations/", "/annotationsDerived/"}) {
            found |= readAnnotations(
                cldrDir + part + link + ".xml",
                [&](std::string_view cp, AnnotationKind kind, std::string_view text) {
                    const auto at = indexByBareEmoji_.find(std::string{cp});
                    if (at == indexByBareEmoji_.end()) return;
                    Annotation& annotation = annotations[at->second];
                    std::string& field = kind == AnnotationKind::name ? annotation.name : annotation.keywords;
                    // The most specific locale comes first and wins.
                    if (field.empty()) field = text;
                });
        }
    }
    if (isEnglish(locale)) {
        const std::vector<Annotation> builtIn = english();
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            Annotation& annotation = annotations[index];
            if (annotation.name.empty()) annotation.name = builtIn[index].name;
            if (annotation.keywords.empty()) annotation.keywords = builtIn[index].keywords;
            annotation.description = builtIn[index].description;
            annotation.tags = builtIn[index].tags;
        }
        return annotations;
    }
    if (!found) annotations.clear();
    return annotations;
}

std::uint32_t Catalog::addField(std::string_view text, FieldKind kind, Folder& folder) {
    Field field{static_cast<std::uint32_t>(words_.size()), 0, kind, false};
    const auto addWord = [&](std::string_view word) {
        const std::size_t offset = text_.size();
        folder.fold(word, text_);
        if (text_.size() == offset) return;
        words_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(text_.size() - offset)});
        ++field.wordCount;
    };
    if (kind == FieldKind::code) {
        // Codes split at "_" and "-", but for the "-" of "-1".
        std::size_t start = 0;
        for (std::size_t at = 1; at <= text.size(); ++at) {
            if (at == text.size() || text[at] == '_' || text[at] == '-') {
                if (at > start) addWord(text.substr(start, at - start));
                start = at + 1;
            }
        }
    } else {
        forEachWord(text, addWord);
    }
    if (field.wordCount == 0) return 0;
    fields_.push_back(field);
    return 1;
}

void Catalog::addSide(std::size_t index, std::size_t language, const Annotation& annotation,
                      Folder& folder) {
    Side& side = sides_[index * sideCount_ + language];
    side.firstField = static_cast<std::uint32_t>(fields_.size());
    std::uint32_t count = 0;
    std::string_view shown = annotation.name;
    if (shown.empty() && language == englishSide_) shown = annotation.description;
    if (!shown.empty()) {
        side.nameOffset = static_cast<std::uint32_t>(text_.size());
        side.nameSize = static_cast<std::uint16_t>(shown.size());
        text_.append(shown);
        std::size_t words = 0;
        forEachWord(shown, [&words](std::string_view) { ++words; });
        side.nameWords = static_cast<std::uint16_t>(words);
        std::size_t length = 0;
        for (const char byte : shown) length += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        side.nameLength = static_cast<std::uint16_t>(length);
    }
    count += addField(annotation.name, FieldKind::name, folder);
    forEachPart(annotation.keywords,
                [&](std::string_view part) { count += addField(part, FieldKind::keyword, folder); });
    count += addField(annotation.description, FieldKind::name, folder);
    forEachPart(annotation.tags,
                [&](std::string_view part) { count += addField(part, FieldKind::keyword, folder); });
    side.fieldCount = static_cast<std::uint16_t>(count);
}

void Catalog::addCodes(std::size_t index, Folder& folder) {
    Side& codes = entries_[index].codes;
    codes.firstField = static_cast<std::uint32_t>(fields_.size());
    std::uint32_t count = 0;
    for (auto at = std::lower_bound(codes_.begin(), codes_.end(), std::pair{static_cast<std::uint32_t>(index), std::string_view{}},
                                    [](const auto& a, const auto& b) { return a.first < b.first; });
         at != codes_.end() && at->first == index; ++at) {
        std::string_view code = at->second;
        code.remove_prefix(1);
        code.remove_suffix(1);
        count += addField(code, FieldKind::code, folder);
    }
    codes.fieldCount = static_cast<std::uint16_t>(count);
}

void Catalog::markCommonKeywords(std::size_t language) {
    std::unordered_map<std::string_view, std::size_t> counts;
    const auto keywordFields = [&](std::size_t index, auto&& each) {
        for (const Field& field : fields(side(index, language))) {
            if (field.kind == FieldKind::keyword) each(field);
        }
    };
    for (std::size_t index = 0; index < entries_.size(); ++index)
        keywordFields(index, [&](const Field& field) { ++counts[joined(field)]; });
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        keywordFields(index, [&](const Field& field) {
            fields_[static_cast<std::size_t>(&field - fields_.data())].common =
                counts[joined(field)] * commonKeywordShare > entries_.size();
        });
    }
}

std::string_view Catalog::joined(const Field& field) const {
    if (field.wordCount == 0) return {};
    const Word& first = words_[field.firstWord];
    const Word& last = words_[field.firstWord + field.wordCount - 1];
    return std::string_view{text_}.substr(first.offset, last.offset + last.size - first.offset);
}

std::string_view Catalog::name(std::size_t index, std::size_t language) const {
    const Side* shown = &side(index, language);
    if (shown->nameSize == 0) shown = &side(index, englishSide_);
    if (shown->nameSize == 0) return entries_[index].firstCode;
    return std::string_view{text_}.substr(shown->nameOffset, shown->nameSize);
}

const Entry* Catalog::find(std::string_view emoji) const {
    const auto at = indexByBareEmoji_.find(withoutSelectors(emoji));
    return at == indexByBareEmoji_.end() ? nullptr : &entries_[at->second];
}

}  // namespace emojifind
