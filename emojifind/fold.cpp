// MIT licence: see LICENSE.
#include "emojifind/fold.hpp"

#include <dlfcn.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/uvernum.h>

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

template <typename Function>
bool loadFunction(void* library, const char* name, Function& function) {
    // ICU's entry points carry its major version, as in ucol_open_72.
    const std::string versioned = std::string{name} + "_" + U_ICU_VERSION_SHORT;
    void* found = ::dlsym(library, versioned.c_str());
    if (found == nullptr) found = ::dlsym(library, name);
    function = reinterpret_cast<Function>(found);
    return found != nullptr;
}

const CollatorFunctions* collatorFunctions() {
    static const CollatorFunctions* const loaded = []() -> const CollatorFunctions* {
        void* library = ::dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static CollatorFunctions functions;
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

}  // namespace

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

bool isWordCharacter(char32_t point) {
    if (point < 0x80) return isAsciiAlnum(point);
    const auto c = static_cast<UChar32>(point);
    return u_isalnum(c) != 0 || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

Folder::~Folder() {
    if (collator_ != nullptr) collatorFunctions()->close(collator_);
}

std::optional<Folder::AsciiKeys> Folder::asciiKeys() {
    if (!openCollator() || !asciiByTable_) return std::nullopt;
    return asciiKey_;
}

void Folder::useAsciiKeys(const AsciiKeys& keys) {
    asciiKey_ = keys;
    asciiByTable_ = true;
}

bool Folder::foldByTable(std::string_view word, std::string& out) const {
    if (!asciiByTable_) return false;
    for (const char c : word) {
        if (static_cast<unsigned char>(c) >= 0x80 || asciiKey_[static_cast<unsigned char>(c)] == 0) return false;
    }
    for (const char c : word) out.push_back(asciiKey_[static_cast<unsigned char>(c)]);
    return true;
}

void Folder::fold(std::string_view word, std::string& out) {
    if (foldByTable(word, out)) return;
    if (!openCollator()) {
        for (const char c : word) out.push_back(asciiLower(c));
        return;
    }
    // Opening the collator may have just made the table.
    if (!foldByTable(word, out)) foldWithCollator(word, out);
}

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
        oneByteEach = oneByteEach && key.size() == 1;
        asciiKey_[static_cast<unsigned char>(c)] = key.empty() ? '\0' : key[0];
    }
    // Keys put together must be the collator's own, across letters and digits.
    std::string together;
    for (const char c : alnum) together.push_back(asciiKey_[static_cast<unsigned char>(c)]);
    asciiByTable_ = oneByteEach && sortKey(alnum) == together;
    return true;
}

std::string Folder::sortKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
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
        key_.resize(static_cast<std::size_t>(size));
    }
}

void Folder::foldWithCollator(std::string_view word, std::string& out) {
    out.append(sortKey(word));
}

}  // namespace emojifind
