// MIT licence: see LICENSE.
#include "emojifind/catalog.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "emojifind/cldr.hpp"
#include "emojifind/languages.hpp"

namespace emojifind {
namespace {

// A keyword that more than one emoji in this many has weighs less.
constexpr std::size_t commonKeywordShare = 50;

// Calls each(part) for the parts of a text joined by "|", trimmed.
template <typename Each>
void forEachPart(std::string_view text, Each&& each) {
    // With "red | heart" the first pass cuts "red " and trims it to "red"; the second finds no
    // further bar and cuts " heart", trimmed to "heart".
    while (!text.empty()) {
        // When no bar is left, find gives npos, and the min turns that into the end of the text.
        const std::size_t bar = std::min(text.find('|'), text.size());
        std::string_view part = text.substr(0, bar);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // A part of nothing but spaces is dropped, so doubled or trailing bars never give an empty
        // keyword.
        if (!part.empty()) each(part);
        // After the last part bar + 1 is one past the size, which remove_prefix must not be given;
        // the min empties the text instead and so ends the loop.
        text.remove_prefix(std::min(bar + 1, text.size()));
    }
}

// Each array as its length, then its elements, padded to this.
constexpr std::size_t arrayAlignment = 8;

// Pads the whole of out, not just this array, so the next count starts at a multiple of 8: three
// chars after 16 bytes make 16 + 8 + 3 = 27, padded to 32. The count and elements are in the
// machine's own byte order and layout.
template <typename T>
void appendArray(std::string& out, std::span<const T> items) {
    // The elements are written as raw bytes and later used where they lie, so they must be
    // trivially copyable and need no stricter alignment than the padding gives.
    static_assert(alignof(T) <= arrayAlignment && std::is_trivially_copyable_v<T>);
    const auto count = static_cast<std::uint64_t>(items.size());
    out.append(reinterpret_cast<const char*>(&count), sizeof count);
    out.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
    out.resize((out.size() + arrayAlignment - 1) / arrayAlignment * arrayAlignment, '\0');
}

// Makes items a view of the bytes, without copying, and moves in past the array and its padding.
// The bytes must therefore outlive items. After a false return in may already have moved past the
// count.
template <typename T>
bool readArray(std::string_view& in, std::span<const T>& items) {
    std::uint64_t count = 0;
    if (in.size() < sizeof count) return false;
    std::memcpy(&count, in.data(), sizeof count);
    in.remove_prefix(sizeof count);
    // Dividing the remaining size, rather than multiplying the count, keeps a huge count from
    // overflowing and passing the check.
    if (count > in.size() / sizeof(T)) return false;
    items = {reinterpret_cast<const T*>(in.data()), static_cast<std::size_t>(count)};
    const std::size_t padded = (items.size_bytes() + arrayAlignment - 1) / arrayAlignment * arrayAlignment;
    in.remove_prefix(std::min(padded, in.size()));
    return true;
}

}  // namespace

// Everything is first built in built_, and the spans are then set to look into it. As built_ is a
// shared pointer, a copied or moved catalog still looks at the same living arrays.
Catalog::Catalog(std::span<const std::string> languages, const std::string& cldrDir,
                 Folder& folder)
    : built_{std::make_shared<Arrays>()} {
    std::vector<std::vector<Annotation>> annotations;
    bool hasEnglish = false;
    for (const std::string& language : languages) {
        std::vector<Annotation> found = readLanguage(language, cldrDir);
        // A language that gave nothing gets no side, so side numbers can differ from positions in
        // languages: if the first of two has no files, the second becomes side 0.
        if (!found.empty()) annotations.push_back(std::move(found));
        // English itself right after an English language: a variant such as
        // en_GB replaces some of en's words, which must still find their emoji.
        if (isEnglish(language) && !hasEnglish) {
            hasEnglish = true;
            // The size before the push is the index that English is about to get. For en_GB with
            // files, then de with files, the sides are en_GB 0, English 1 and de 2.
            englishSide_ = static_cast<std::uint32_t>(annotations.size());
            annotations.push_back(english());
        }
    }
    if (!hasEnglish) {
        englishSide_ = static_cast<std::uint32_t>(annotations.size());
        annotations.push_back(english());
    }

    sideCount_ = static_cast<std::uint32_t>(annotations.size());
    // Sized in advance because addSide writes by index. The sides of one emoji lie together: with
    // 3 sides, emoji 2 in language 1 is at 2 * 3 + 1 = 7.
    built_->sides.resize(size() * sideCount_);
    for (std::size_t language = 0; language < sideCount_; ++language) {
        for (std::size_t index = 0; index < size(); ++index) {
            addSide(index, language, annotations[language][index], folder);
        }
        // Has to wait until each emoji has its side in this language, since it counts keywords
        // over all of them.
        markCommonKeywords(language);
    }
    built_->codeSides.resize(size());
    for (std::size_t index = 0; index < size(); ++index) addCodes(index, folder);
    // Adding the codes may have moved the vectors' storage, so the spans set earlier can no longer
    // be relied on.
    view(*built_);
    asciiKeys_ = folder.asciiKeys();
    letterKeys_.assign(folder.letterKeys().begin(), folder.letterKeys().end());
}

// The spans hold only until one of the arrays grows. Call this again after adding anything and
// before using side(), fields() or joined().
void Catalog::view(const Arrays& arrays) {
    sides_ = arrays.sides;
    codeSides_ = arrays.codeSides;
    fields_ = arrays.fields;
    words_ = arrays.words;
    text_ = arrays.text;
}

// The result has one entry per known emoji, at the same index; an emoji without an English row
// keeps an empty annotation.
std::vector<Annotation> Catalog::english() {
    std::vector<Annotation> annotations(size());
    for (std::size_t index = 0; index < size(); ++index) {
        const std::uint16_t row = knownEmoji[index].english;
        if (row == noEnglish) continue;
        const EnglishAnnotation& english = englishAnnotations[row];
        annotations[index] = {std::string{english.name}, std::string{english.keywords},
                              english.description, english.tags};
    }
    return annotations;
}

// Walks from the most specific locale to the more general ones and fills only what is still empty.
// An empty result means that no known emoji was found, and the constructor then leaves the
// language out.
std::vector<Annotation> Catalog::readLanguage(std::string_view locale, const std::string& cldrDir) {
    std::vector<Annotation> annotations(size());
    bool found = false;
    // Reaching "en" ends the walk, so links after it are not read either.
    for (const std::string& link : localeChain(locale)) {
        // The built-in English stands for CLDR's en, with or without CLDR.
        if (link == "en") break;
        for (const char* part : {"/annotations/", "/annotationsDerived/"}) {
            // A file that is missing or broken gives what it can, quietly.
            [[maybe_unused]] const bool whole = readAnnotations(
                cldrDir + part + link + ".xml",
                [&](std::string_view cp, AnnotationKind kind, std::string_view text) {
                    // Annotations for sequences outside the known emoji are ignored and do not
                    // make the language count as found.
                    const std::ptrdiff_t index = knownEmojiIndex(cp);
                    if (index < 0) return;
                    found = true;
                    Annotation& annotation = annotations[static_cast<std::size_t>(index)];
                    // Name and keywords are filled separately, so one emoji may take its name from
                    // a regional locale and its keywords from the general one.
                    std::string& field = kind == AnnotationKind::name ? annotation.name : annotation.keywords;
                    // The most specific locale comes first and wins.
                    if (field.empty()) field = text;
                });
        }
    }
    // An English variant without files of its own is the built-in English.
    if (isEnglish(locale) && found) {
        // Gaps are filled from the built-in English. The description and tags are views that
        // builtIn merely passes on, so they outlive this local vector.
        const std::vector<Annotation> builtIn = english();
        for (std::size_t index = 0; index < size(); ++index) {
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

// The field's words are appended to text with nothing between them, which joined() relies on, so
// nothing else may be added to text while a field is being built.
std::uint32_t Catalog::addField(std::string_view text, FieldKind kind, Folder& folder) {
    std::vector<Word>& words = built_->words;
    std::string& folded = built_->text;
    Field field{static_cast<std::uint32_t>(words.size()), 0, kind, 0};
    const auto addWord = [&](std::string_view word) {
        const std::size_t offset = folded.size();
        folder.fold(word, folded);
        // A word that folds to nothing is left out.
        if (folded.size() == offset) return;
        words.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(folded.size() - offset)});
        ++field.wordCount;
    };
    if (kind == FieldKind::code) {
        // Codes split at "_" and "-", but for the "-" of "-1".
        std::size_t start = 0;
        // Starting at 1 keeps a leading "-" in the word, so "-1" stays whole. "thumbs_up" is cut
        // at 6 into "thumbs", and at its end, 9, into "up". The test at > start skips the gap
        // between two separators.
        for (std::size_t at = 1; at <= text.size(); ++at) {
            if (at == text.size() || text[at] == '_' || text[at] == '-') {
                if (at > start) addWord(text.substr(start, at - start));
                start = at + 1;
            }
        }
    } else {
        forEachWord(text, addWord);
    }
    // No word was stored either, so returning here leaves the arrays as they were.
    if (field.wordCount == 0) return 0;
    built_->fields.push_back(field);
    return 1;
}

void Catalog::addSide(std::size_t index, std::size_t language, const Annotation& annotation,
                      Folder& folder) {
    Side& side = built_->sides[index * sideCount_ + language];
    std::string_view shown = annotation.name;
    // Only the English side may show the description for a missing name; other languages leave the
    // size 0, and name() then turns to English.
    if (shown.empty() && language == englishSide_) shown = annotation.description;
    side.nameOffset = static_cast<std::uint32_t>(built_->text.size());
    side.nameSize = static_cast<std::uint32_t>(shown.size());
    // The name as written goes in before any field is begun, so it cannot come between a field's
    // folded words.
    built_->text.append(shown);

    // A side is a start and a count, so its fields must be added in one run, with no other field
    // in between.
    side.firstField = static_cast<std::uint32_t>(built_->fields.size());
    std::uint32_t count = addField(annotation.name, FieldKind::name, folder);
    forEachPart(annotation.keywords,
                [&](std::string_view part) { count += addField(part, FieldKind::keyword, folder); });
    // The description is searched as a name and the tags below as keywords, so each gets the rank
    // of that kind.
    count += addField(annotation.description, FieldKind::name, folder);
    forEachPart(annotation.tags,
                [&](std::string_view part) { count += addField(part, FieldKind::keyword, folder); });
    side.fieldCount = count;
}

void Catalog::addCodes(std::size_t index, Folder& folder) {
    Side& codes = built_->codeSides[index];
    codes.firstField = static_cast<std::uint32_t>(built_->fields.size());
    const KnownEmoji& known = knownEmoji[index];
    for (std::size_t at = known.codesBegin; at < known.codesEnd; ++at) {
        std::string_view code = codemap::knownEmojiRows[rowsByEmoji[at]].key;
        // Drops the first and last characters, the colons of a code such as ":tada:". An empty key
        // would make substr throw.
        codes.fieldCount += addField(code.substr(1, code.size() - 2), FieldKind::code, folder);
    }
}

void Catalog::markCommonKeywords(std::size_t language) {
    // Fields were added since the last view. The map's keys look into text_, which stays put from
    // here on, as only the common marks change.
    view(*built_);
    std::unordered_map<std::string_view, std::size_t> counts;
    for (std::size_t index = 0; index < size(); ++index) {
        for (const Field& field : fields(side(index, language))) {
            // Keywords are compared joined, so two that differ only in where their words split
            // count as one.
            if (field.kind == FieldKind::keyword) ++counts[joined(field)];
        }
    }
    for (std::size_t index = 0; index < size(); ++index) {
        const Side& one = side(index, language);
        for (std::size_t at = one.firstField; at < one.firstField + one.fieldCount; ++at) {
            Field& field = built_->fields[at];
            // With 1000 emoji a keyword counted 20 times gives 20 * 50 = 1000 and stays uncommon;
            // at 21 it is marked.
            if (field.kind == FieldKind::keyword)
                field.common = counts[joined(field)] * commonKeywordShare > size() ? 1 : 0;
        }
    }
}

std::string_view Catalog::joined(const Field& field) const {
    if (field.wordCount == 0) return {};
    const Word& first = words_[field.firstWord];
    const Word& last = words_[field.firstWord + field.wordCount - 1];
    // Words at offset 10 with size 6 and at offset 16 with size 2 give the 8 bytes from 10.
    return text_.substr(first.offset, last.offset + last.size - first.offset);
}

std::string_view Catalog::name(std::size_t index, std::size_t language) const {
    const Side* shown = &side(index, language);
    // Falls back from the language to English, and then to the emoji's first code.
    if (shown->nameSize == 0) shown = &side(index, englishSide_);
    if (shown->nameSize == 0) return firstCode(knownEmoji[index]);
    return text_.substr(shown->nameOffset, shown->nameSize);
}

std::string Catalog::serialize() const {
    std::string out;
    const std::uint32_t header[] = {static_cast<std::uint32_t>(size()), sideCount_, englishSide_,
                                    asciiKeys_ ? 1U : 0U};
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    // Without ASCII keys a block of the same size is still written, so the layout does not change;
    // header[3] tells which it is.
    out.append(asciiKeys_ ? asciiKeys_->data() : Folder::AsciiKeys{}.data(), sizeof(Folder::AsciiKeys));
    appendArray(out, std::span<const Folder::LetterKey>{letterKeys_});
    appendArray(out, sides_);
    appendArray(out, codeSides_);
    appendArray(out, fields_);
    appendArray(out, words_);
    appendArray(out, std::span<const char>{text_});
    return out;
}

// Reads in the order serialize() writes, so the two must change together. The spans look straight
// into bytes, while the ASCII and letter keys are copied.
std::optional<Catalog> Catalog::deserialize(std::string_view bytes, std::shared_ptr<const void> keeper) {
    Catalog catalog;
    std::uint32_t header[4] = {};
    if (bytes.size() < sizeof header || reinterpret_cast<std::uintptr_t>(bytes.data()) % arrayAlignment != 0)
        return std::nullopt;
    std::memcpy(header, bytes.data(), sizeof header);
    bytes.remove_prefix(sizeof header);
    catalog.sideCount_ = header[1];
    catalog.englishSide_ = header[2];
    Folder::AsciiKeys keys{};
    if (header[3] > 1 || bytes.size() < keys.size()) return std::nullopt;
    std::memcpy(keys.data(), bytes.data(), keys.size());
    bytes.remove_prefix(keys.size());
    if (header[3] == 1) catalog.asciiKeys_ = keys;
    std::span<const Folder::LetterKey> letters;
    if (!readArray(bytes, letters)) return std::nullopt;
    // Letter keys must lie beyond ASCII, within Unicode, and in strictly rising order, which also
    // refuses duplicates.
    for (std::size_t at = 0; at < letters.size(); ++at) {
        const Folder::LetterKey& letter = letters[at];
        if (letter.point < 0x80 || letter.point > 0x10FFFF || letter.size > letter.bytes.size() ||
            (at > 0 && letters[at - 1].point >= letter.point))
            return std::nullopt;
    }
    catalog.letterKeys_.assign(letters.begin(), letters.end());
    std::span<const char> text;
    // A catalog made for another number of emoji is refused, and so are bytes left over after the
    // last array.
    if (header[0] != size() || !readArray(bytes, catalog.sides_) || !readArray(bytes, catalog.codeSides_) ||
        !readArray(bytes, catalog.fields_) || !readArray(bytes, catalog.words_) || !readArray(bytes, text) ||
        !bytes.empty())
        return std::nullopt;
    catalog.text_ = {text.data(), text.size()};
    catalog.keeper_ = std::move(keeper);
    // The sides and the header's side numbers are unchecked until here, so this must come before
    // any lookup.
    if (!catalog.consistent()) return std::nullopt;
    return catalog;
}

// Every index within bounds, so that a damaged copy is never read past its end.
bool Catalog::consistent() const {
    if (sideCount_ == 0 || englishSide_ >= sideCount_ || sides_.size() != size() * sideCount_ ||
        codeSides_.size() != size())
        return false;
    const auto sideFits = [this](const Side& side) {
        // Compares with what is left after the start, as a sum could overflow: of 10 fields, a
        // side starting at 8 with 3 fails because 3 > 2.
        return side.firstField <= fields_.size() && side.fieldCount <= fields_.size() - side.firstField &&
               side.nameOffset <= text_.size() && side.nameSize <= text_.size() - side.nameOffset;
    };
    if (!std::all_of(sides_.begin(), sides_.end(), sideFits) ||
        !std::all_of(codeSides_.begin(), codeSides_.end(), sideFits))
        return false;
    const bool fieldsFit = std::all_of(fields_.begin(), fields_.end(), [this](const Field& field) {
        return field.wordCount > 0 && field.common <= 1 && field.firstWord <= words_.size() &&
               field.wordCount <= words_.size() - field.firstWord &&
               static_cast<std::uint8_t>(field.kind) <= static_cast<std::uint8_t>(FieldKind::keyword);
    });
    const bool wordsFit = std::all_of(words_.begin(), words_.end(), [this](const Word& word) {
        return word.offset <= text_.size() && word.size <= text_.size() - word.offset;
    });
    // The check below indexes words_, so the ranges must have passed first.
    if (!fieldsFit || !wordsFit) return false;
    // A field's words follow one another, so that they join into one stretch.
    return std::all_of(fields_.begin(), fields_.end(), [this](const Field& field) {
        for (std::size_t at = field.firstWord + 1; at < field.firstWord + field.wordCount; ++at) {
            if (words_[at].offset != words_[at - 1].offset + words_[at - 1].size) return false;
        }
        return true;
    });
}

}  // namespace emojifind
