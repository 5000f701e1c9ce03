// MIT licence: see LICENSE.
#include "emojifind/search.hpp"

#include <algorithm>
#include <array>
#include <tuple>

namespace emojifind {
namespace {

constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isSeparator(char c) {
    return c == '_' || c == '-' || c == ' ' || c == '\t';
}

// The tiers, best first; within a tier, a match through common keywords only
// comes after the others.
enum Tier : std::uint8_t {
    emojiItself,
    spelledCode,
    exactCode,
    wholeField,
    wholeWords,
    wordPrefixes,
    codeSubstring,
    noMatch,
};

// How well one query word matched, best last.
enum Level : std::uint8_t { none, weakPrefix, prefix, weakWhole, whole };

struct Grade {
    Tier tier = noMatch;
    bool weak = false;
    friend auto operator<=>(const Grade&, const Grade&) = default;
};

// The text that matched: a code or a name before a keyword, then fewer and
// shorter words first.
struct Measure {
    bool keyword = true;
    std::uint16_t words = 0xFFFF;
    std::uint32_t length = 0xFFFFFFFF;
    friend auto operator<=>(const Measure&, const Measure&) = default;
};

// What the fields seen so far give, for one entry.
struct Evidence {
    bool spelledCode = false;
    bool exactCode = false;
    bool codeSubstring = false;
    Grade field;                  // a whole field, or the query joined as a prefix of one
    Measure fieldMeasure;         // of the fields that gave field
    std::vector<Level> levels;    // per query word
    Measure wordsMeasure;         // of the fields that matched a word

    [[nodiscard]] Grade grade() const {
        if (spelledCode) return {Tier::spelledCode, false};
        if (exactCode) return {Tier::exactCode, false};
        Grade best = field;
        if (!levels.empty()) {
            const Level worst = *std::min_element(levels.begin(), levels.end());
            Grade words;
            switch (worst) {
                case Level::whole: words = {Tier::wholeWords, false}; break;
                case Level::weakWhole: words = {Tier::wholeWords, true}; break;
                case Level::prefix: words = {Tier::wordPrefixes, false}; break;
                case Level::weakPrefix: words = {Tier::wordPrefixes, true}; break;
                case Level::none: break;
            }
            best = std::min(best, words);
        }
        if (codeSubstring) best = std::min(best, Grade{Tier::codeSubstring, false});
        return best;
    }

    // The matched text that the grade stands on.
    [[nodiscard]] Measure measure(const Grade& grade) const {
        if (grade.tier == Tier::wholeField) return fieldMeasure;
        if (grade.tier == Tier::wholeWords) return wordsMeasure;
        return std::min(fieldMeasure, wordsMeasure);
    }
};

void improve(Grade& grade, Measure& measure, const Grade& found, const Measure& of) {
    if (found < grade) {
        grade = found;
        measure = of;
    } else if (found == grade) {
        measure = std::min(measure, of);
    }
}

// A short code as the query's code is compared with it: no colons, and
// each separator but a leading "-" left out, or written as "_" when spelled
// (":e-mail:" and "email" are alike, but only the first is spelled e_mail).
std::string codeKey(std::string_view code, bool spelled) {
    if (code.size() > 1 && code.front() == ':' && code.back() == ':') code = code.substr(1, code.size() - 2);
    std::string key;
    for (std::size_t at = 0; at < code.size(); ++at) {
        if (at > 0 && isSeparator(code[at])) {
            if (spelled) key.push_back('_');
            continue;
        }
        key.push_back(lowerAscii(code[at]));
    }
    return key;
}

void weighCodes(const Query& query, const KnownEmoji& known, Evidence& evidence) {
    if (query.code.empty()) return;
    for (std::size_t at = known.codesBegin; at < known.codesEnd; ++at) {
        // Codes are short and plain: their key fits a buffer on the stack.
        const std::string_view code = codemap::knownEmojiRows[rowsByEmoji[at]].key;
        std::array<char, codemap::maxKeySize> buffer{};
        std::array<char, codemap::maxKeySize> spelledBuffer{};
        std::size_t size = 0;
        std::size_t spelledSize = 0;
        for (std::size_t from = 1; from + 1 < code.size() && spelledSize < spelledBuffer.size();
             ++from) {
            const bool separator = from > 1 && isSeparator(code[from]);
            spelledBuffer[spelledSize++] = separator ? '_' : code[from];
            if (!separator) buffer[size++] = code[from];
        }
        const std::string_view key{buffer.data(), size};
        if (std::string_view{spelledBuffer.data(), spelledSize} == query.spelledCode)
            evidence.spelledCode = true;
        if (key == query.code) evidence.exactCode = true;
        if (key.find(query.code) != std::string_view::npos) evidence.codeSubstring = true;
    }
}

void weigh(const Catalog& catalog, const Query& query, std::span<const Field> fields,
           Evidence& evidence) {
    if (query.joined.empty()) return;
    const bool severalWords = query.words.size() > 1;
    const char joinedFirst = query.joined.front();
    for (const Field& field : fields) {
        const std::string_view joined = catalog.joined(field);
        const bool weak = field.common != 0;
        const Measure size{field.kind == FieldKind::keyword, field.wordCount,
                           static_cast<std::uint32_t>(joined.size())};
        if (field.kind != FieldKind::code && joined == query.joined) {
            improve(evidence.field, evidence.fieldMeasure, {Tier::wholeField, weak}, size);
        }
        const std::span<const Word> words = catalog.words(field);
        for (const Word& word : words) {
            const std::string_view text = catalog.text(word);
            // Most words share no first byte with the query: the cheap test first.
            const char first = text.front();
            // The query joined may run on over the next words: "face palm"
            // finds "facepalming", "facepalm" finds "face palm".
            if (first == joinedFirst && (severalWords || query.joined.size() > text.size())) {
                const std::size_t start = word.offset - words.front().offset;
                if (joined.substr(start).starts_with(query.joined))
                    improve(evidence.field, evidence.fieldMeasure, {Tier::wordPrefixes, weak}, size);
            }
            for (std::size_t at = 0; at < query.words.size(); ++at) {
                const std::string_view wanted = query.words[at];
                if (first != wanted.front() || !text.starts_with(wanted)) continue;
                const Level level = text.size() == wanted.size() ? (weak ? Level::weakWhole : Level::whole)
                                                                 : (weak ? Level::weakPrefix : Level::prefix);
                evidence.levels[at] = std::max(evidence.levels[at], level);
                evidence.wordsMeasure = std::min(evidence.wordsMeasure, size);
            }
        }
    }
}

struct Ranked {
    Grade grade;
    std::uint8_t language;
    std::uint32_t entry;
    Measure measure;
};

// The sort key of a ranked entry: tier, language, picks, then the matched
// text's words and length, then Unicode's emoji order.
auto sortKey(std::span<const Picks> picks, const Ranked& ranked) {
    const Picks picked = picks.empty() ? Picks{} : picks[ranked.entry];
    return std::tuple{ranked.grade, ranked.language, ~picked.count, ~picked.last, ranked.measure,
                      knownEmoji[ranked.entry].order, ranked.entry};
}

std::vector<Match> sorted(std::span<const Picks> picks, std::vector<Ranked>& ranked) {
    std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        return sortKey(picks, a) < sortKey(picks, b);
    });
    std::vector<Match> matches;
    matches.reserve(ranked.size());
    for (const Ranked& one : ranked) matches.push_back({one.entry, one.language});
    return matches;
}

}  // namespace

std::string withoutSkinTones(std::string_view emoji) {
    std::string out;
    for (std::size_t at = 0; at < emoji.size();) {
        const auto [point, next] = nextCodePoint(emoji, at);
        if (point < 0x1F3FB || point > 0x1F3FF) out.append(emoji.substr(at, next - at));
        at = next;
    }
    return out;
}

Query parseQuery(std::span<const std::string_view> words, Folder& folder) {
    Query query;
    std::string code;
    for (const std::string_view word : words) {
        if (const std::ptrdiff_t index = knownEmojiIndex(withoutSkinTones(word)); index >= 0) {
            query.emoji.push_back(static_cast<std::uint32_t>(index));
            continue;
        }
        if (!code.empty()) code.push_back('_');
        code.append(word);
        forEachWord(word, [&](std::string_view part) {
            std::string folded = folder.fold(part);
            // A word of marks alone folds to nothing, as it does in the catalog.
            if (folded.empty()) return;
            query.joined.append(folded);
            query.words.push_back(std::move(folded));
        });
    }
    query.code = codeKey(code, false);
    query.spelledCode = codeKey(code, true);
    return query;
}

std::vector<Match> search(const Catalog& catalog, const Query& query, std::span<const Picks> picks) {
    std::vector<Ranked> ranked;
    for (const std::uint32_t entry : query.emoji) {
        if (std::none_of(ranked.begin(), ranked.end(), [entry](const Ranked& r) { return r.entry == entry; }))
            ranked.push_back({{Tier::emojiItself, false}, 0, entry, {}});
    }
    if (!query.words.empty() || !query.code.empty()) {
        Evidence evidence;
        for (std::uint32_t entry = 0; entry < catalog.size(); ++entry) {
            evidence = Evidence{};
            evidence.levels.assign(query.words.size(), Level::none);
            weighCodes(query, knownEmoji[entry], evidence);
            weigh(catalog, query, catalog.fields(catalog.codeSide(entry)), evidence);
            Ranked best{{Tier::noMatch, false}, 0, entry, {}};
            for (std::size_t language = 0; language < catalog.sideCount(); ++language) {
                weigh(catalog, query, catalog.fields(catalog.side(entry, language)), evidence);
                const Grade grade = evidence.grade();
                if (grade < best.grade)
                    best = {grade, static_cast<std::uint8_t>(language), entry, evidence.measure(grade)};
            }
            if (best.grade.tier != Tier::noMatch &&
                std::find(query.emoji.begin(), query.emoji.end(), entry) == query.emoji.end())
                ranked.push_back(best);
        }
    }
    return sorted(picks, ranked);
}

std::vector<Match> listAll(const Catalog& catalog, std::span<const Picks> picks) {
    std::vector<Ranked> ranked;
    ranked.reserve(catalog.size());
    for (std::uint32_t entry = 0; entry < catalog.size(); ++entry)
        ranked.push_back({{Tier::emojiItself, false}, 0, entry, {}});
    return sorted(picks, ranked);
}

}  // namespace emojifind
