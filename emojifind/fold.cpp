// MIT licence: see LICENSE.
#include "emojifind/fold.hpp"

#include <dlfcn.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <array>
#include <string>

namespace emojifind {
namespace {

// The collator's functions, from ICU's libicui18n, loaded when a word first
// needs them: most runs fold only ASCII, and loading the library at start
// would cost each of them more than the rest of the run. It is the same
// package and version as the libicuuc that emojifind links.
struct CollatorFunctions {
    decltype(&ucol_open) open = nullptr;
    decltype(&ucol_close) close = nullptr;
    decltype(&ucol_setStrength) setStrength = nullptr;
    decltype(&ucol_setAttribute) setAttribute = nullptr;
    decltype(&ucol_getSortKey) getSortKey = nullptr;
};

// Function is deduced from the field passed in, so the untyped address from dlsym is cast to
// exactly that field's type.
template <typename Function>
bool loadFunction(void* library, const char* name, Function& function) {
    // ICU's entry points carry its major version, as in ucol_open_72.
    const std::string versioned = std::string{name} + "_" + U_ICU_VERSION_SHORT;
    void* found = ::dlsym(library, versioned.c_str());
    // An ICU built without version suffixes exports the plain name, so that is tried second.
    if (found == nullptr) found = ::dlsym(library, name);
    function = reinterpret_cast<Function>(found);
    return found != nullptr;
}

// The static is set once, on the first call, and a failure is kept as null, so later calls do not
// try again. The library is left open on success, which keeps the pointers valid until the process
// ends.
const CollatorFunctions* collatorFunctions() {
    static const CollatorFunctions* const loaded = []() -> const CollatorFunctions* {
        void* library = ::dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static CollatorFunctions functions;
        // The chain stops at the first function not found, and the partly filled struct is then
        // withheld.
        const bool all = loadFunction(library, "ucol_open", functions.open) &&
                         loadFunction(library, "ucol_close", functions.close) &&
                         loadFunction(library, "ucol_setStrength", functions.setStrength) &&
                         loadFunction(library, "ucol_setAttribute", functions.setAttribute) &&
                         loadFunction(library, "ucol_getSortKey", functions.getSortKey);
        return all ? &functions : nullptr;
    }();
    return loaded;
}

constexpr bool isAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// U8_APPEND sets error for a value that UTF-8 cannot encode, such as a surrogate; out is then left
// as it was.
void appendUtf8(char32_t point, std::string& out) {
    UChar32 c = static_cast<UChar32>(point);
    std::array<std::uint8_t, U8_MAX_LENGTH> bytes{};
    std::int32_t size = 0;
    UBool error = false;
    U8_APPEND(bytes.data(), size, static_cast<std::int32_t>(bytes.size()), c, error);
    if (!error) out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(size));
}

}  // namespace

// The index at must lie below text.size(), since the byte there is read at once. U8_NEXT gives a
// negative point for ill-formed bytes but still moves the index on, so loops over a text end. The
// bytes C3 A9 at 0 give U+00E9 and 2.
std::pair<char32_t, std::size_t> nextCodePoint(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {byte, at + 1};
    auto index = static_cast<std::int32_t>(at);
    UChar32 point = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), index,
            static_cast<std::int32_t>(text.size()), point);
    return {point < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(point),
            static_cast<std::size_t>(index)};
}

// Combining marks count, so that an e followed by U+0301 stays within one word. ASCII is settled
// without asking ICU.
bool isWordCharacter(char32_t point) {
    if (point < 0x80) return isAsciiAlnum(point);
    const auto c = static_cast<UChar32>(point);
    return u_isalnum(c) != 0 || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// A collator exists only if the functions were loaded, so the pointer from collatorFunctions
// cannot be null here.
Folder::~Folder() {
    if (collator_ != nullptr) collatorFunctions()->close(collator_);
}

std::optional<Folder::AsciiKeys> Folder::asciiKeys() {
    if (!openCollator() || !asciiByTable_) return std::nullopt;
    return asciiKey_;
}

// The keys are used as given, from the next fold on. If the collator is opened later, openCollator
// works them out afresh and overwrites them.
void Folder::useAsciiKeys(const AsciiKeys& keys) {
    asciiKey_ = keys;
    asciiByTable_ = true;
}

// Folds all of the word or nothing: at the first character without a key, out is cut back to its
// former length, so that fold can append the form got another way. An empty word succeeds if there
// is a table.
bool Folder::foldByTable(std::string_view word, std::string& out) const {
    if (!asciiByTable_) return false;
    const std::size_t start = out.size();
    for (std::size_t at = 0; at < word.size();) {
        const auto byte = static_cast<unsigned char>(word[at]);
        if (byte < 0x80 && asciiKey_[byte] != 0) {
            out.push_back(asciiKey_[byte]);
            ++at;
            continue;
        }
        const auto [point, next] = nextCodePoint(word, at);
        const auto letter = std::lower_bound(letters_.begin(), letters_.end(), point,
                                             [](const LetterKey& key, char32_t p) { return key.point < p; });
        // An ASCII character that reaches this point has key 0, so the word is refused whatever
        // the search found.
        if (byte < 0x80 || letter == letters_.end() || letter->point != point) {
            out.resize(start);
            return false;
        }
        // One letter may add several bytes: ß, once learnt, adds the key of s twice, just as the
        // two letters of ss would.
        out.append(letter->bytes.data(), letter->size);
        at = next;
    }
    return true;
}

// Tries each character beyond ASCII that is in neither list. U+FFFD is passed over because
// nextCodePoint also returns it for malformed bytes.
void Folder::learnLetters(std::string_view word) {
    for (std::size_t at = 0; at < word.size();) {
        const auto [point, next] = nextCodePoint(word, at);
        if (point >= 0x80 && point != 0xFFFD) {
            const auto known = std::lower_bound(letters_.begin(), letters_.end(), point,
                                                [](const LetterKey& key, char32_t p) { return key.point < p; });
            const bool learnt = known != letters_.end() && known->point == point;
            // Refusals are remembered because a trial is costly: with 10 letters learnt, a full
            // one makes 47 pair checks of two sort keys each.
            if (!learnt && !std::binary_search(notLetters_.begin(), notLetters_.end(), point) &&
                !learnLetter(point)) {
                notLetters_.insert(std::upper_bound(notLetters_.begin(), notLetters_.end(), point), point);
            }
        }
        at = next;
    }
}

bool Folder::learnLetter(char32_t point) {
    std::string text;
    appendUtf8(point, text);
    const std::string key = sortKey(text);
    // LetterKey has room for three bytes, so a longer key cannot be kept.
    if (key.size() > 3) return false;
    // Zero fills the table's places for characters without a key, so it must not count as a match.
    const auto isAsciiKey = [this](char byte) {
        return byte != 0 && std::find(asciiKey_.begin(), asciiKey_.end(), byte) != asciiKey_.end();
    };
    // An empty key passes, as a combining accent has at primary strength; such a character can be
    // learnt with size 0 and then adds nothing to a fold.
    if (!std::all_of(key.begin(), key.end(), isAsciiKey)) return false;
    // Beside every ASCII letter and digit, itself and every letter learnt,
    // on either side, its key must simply go with theirs.
    const auto goesWith = [&](const std::string& other, const std::string& otherKey) {
        return sortKey(other + text) == otherKey + key && sortKey(text + other) == key + otherKey;
    };
    // Checks the letter doubled, since it is not yet in letters_ and the loop below would miss
    // that pair.
    if (!goesWith(text, key)) return false;
    // Capitals need no turn of their own: at primary strength they have the keys of the small
    // letters.
    for (const char c : std::string_view{"0123456789abcdefghijklmnopqrstuvwxyz"}) {
        if (!goesWith(std::string(1, c), std::string(1, asciiKey_[static_cast<unsigned char>(c)]))) return false;
    }
    // As each newcomer is checked against the letters already held, those need no new check when
    // it joins them.
    for (const LetterKey& letter : letters_) {
        std::string other;
        appendUtf8(letter.point, other);
        if (!goesWith(other, std::string{letter.bytes.data(), letter.size})) return false;
    }
    LetterKey learnt{point, static_cast<std::uint8_t>(key.size()), {}};
    std::copy(key.begin(), key.end(), learnt.bytes.begin());
    // Inserting at the upper bound keeps letters_ sorted, which the binary searches in foldByTable
    // and learnLetters rely on.
    letters_.insert(std::upper_bound(letters_.begin(), letters_.end(), point,
                                     [](char32_t p, const LetterKey& letter) { return p < letter.point; }),
                    learnt);
    return true;
}

// Tries the table first, then opens the collator if need be. Without a collator only A to Z
// change, and the bytes of other characters are copied as they are.
void Folder::fold(std::string_view word, std::string& out) {
    if (foldByTable(word, out)) return;
    if (!openCollator()) {
        for (const char c : word) out.push_back(asciiLower(c));
        return;
    }
    // Opening the collator may have just made the table.
    if (!foldByTable(word, out)) foldWithCollator(word, out);
}

// Both outcomes last: an open collator is reused, and after a failure collatorFailed_ prevents
// another attempt.
bool Folder::openCollator() {
    if (collator_ != nullptr) return true;
    if (collatorFailed_) return false;
    const CollatorFunctions* const ucol = collatorFunctions();
    if (ucol == nullptr) {
        collatorFailed_ = true;
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol->open("", &status);
    if (collator_ != nullptr) ucol->setStrength(collator_, UCOL_PRIMARY);
    // Text that is not in NFD-compatible order is normalized first.
    if (collator_ != nullptr) ucol->setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    // A collator that opened but refused the normalization setting is closed again, so that a
    // collator_ kept after this point is fully set up.
    if (U_FAILURE(status) || collator_ == nullptr) {
        if (collator_ != nullptr) ucol->close(collator_);
        collator_ = nullptr;
        collatorFailed_ = true;
        return false;
    }
    constexpr std::string_view alnum = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    bool oneByteEach = true;
    for (const char c : alnum) {
        const std::string key = sortKey(std::string_view{&c, 1});
        // A longer key would lose all but its first byte in the table, so a single one rules the
        // table out.
        oneByteEach = oneByteEach && key.size() == 1;
        asciiKey_[static_cast<unsigned char>(c)] = key.empty() ? '\0' : key[0];
    }
    // Keys put together must be the collator's own, across letters and digits.
    std::string together;
    for (const char c : alnum) together.push_back(asciiKey_[static_cast<unsigned char>(c)]);
    // The 62 single keys joined must equal the key of the 62 characters taken as one text. If they
    // differ, the collator still serves, so the result is true, but words go through it each time.
    asciiByTable_ = oneByteEach && sortKey(alnum) == together;
    return true;
}

// Needs an open collator. The buffers utf16_ and key_ are reused between calls, and the result is
// a copy, so a later call does not change it.
std::string Folder::sortKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // One UTF-16 unit per byte is enough: é takes two bytes and one unit, an emoji of four bytes
    // two units. A missing terminator is only a warning to ICU, and length is passed on instead.
    utf16_.resize(text.size());
    std::int32_t length = 0;
    u_strFromUTF8WithSub(utf16_.data(), static_cast<std::int32_t>(utf16_.size()), &length,
                         text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr,
                         &status);
    if (U_FAILURE(status)) return std::string{text};
    key_.resize(key_.size() < 64 ? 64 : key_.size());
    while (true) {
        const std::int32_t size = collatorFunctions()->getSortKey(collator_, utf16_.data(), length,
                                                  reinterpret_cast<std::uint8_t*>(key_.data()),
                                                  static_cast<std::int32_t>(key_.size()));
        if (size <= 0) return {};
        if (static_cast<std::size_t>(size) <= key_.size()) {
            // Primary strength: the primary weights, then the terminating zero.
            return key_.substr(0, static_cast<std::size_t>(size) - 1);
        }
        // When the buffer is too small, ICU returns the size it needs. A key of 80 bytes fails
        // with 64, and the second round fits.
        key_.resize(static_cast<std::size_t>(size));
    }
}

// Learning comes after the fold and helps only later words. It needs the ASCII table, because
// learnLetter compares keys with those in asciiKey_.
void Folder::foldWithCollator(std::string_view word, std::string& out) {
    out.append(sortKey(word));
    if (asciiByTable_) learnLetters(word);
}

}  // namespace emojifind
