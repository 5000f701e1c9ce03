// MIT licence: see LICENSE.
#include "emojifind/fold.hpp"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace emojifind {
namespace {

constexpr bool isAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A weight no ASCII character has, as a character of Unicode's last private
// use plane: U+F0000 plus the weight, in UTF-8.
void appendPrivate(std::uint32_t weight, std::string& out) {
    const char32_t point = 0xF0000 + weight;
    out.push_back(static_cast<char>(0xF0 | (point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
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
    if (elements_ != nullptr) ucol_closeElements(elements_);
    if (collator_ != nullptr) ucol_close(collator_);
}

void Folder::fold(std::string_view word, std::string& out) {
    std::size_t at = 0;
    while (at < word.size()) {
        if (static_cast<unsigned char>(word[at]) < 0x80) {
            out.push_back(asciiLower(word[at]));
            ++at;
            continue;
        }
        // Non-ASCII runs go to the collator whole, for the expansions and
        // contractions that span characters.
        std::size_t end = at;
        while (end < word.size() && static_cast<unsigned char>(word[end]) >= 0x80) ++end;
        foldWithCollator(word.substr(at, end - at), out);
        at = end;
    }
}

bool Folder::openCollator() {
    if (collator_ != nullptr) return true;
    if (collatorFailed_) return false;
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("", &status);
    // Text that is not in NFD-compatible order is normalized first.
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    const UChar none[1] = {0};
    elements_ = ucol_openElements(collator_, none, 0, &status);
    if (U_FAILURE(status)) {
        collatorFailed_ = true;
        return false;
    }
    for (const char c : std::string_view{"0123456789abcdefghijklmnopqrstuvwxyz"}) {
        const UChar text[1] = {static_cast<UChar>(c)};
        ucol_setText(elements_, text, 1, &status);
        const std::int32_t element = ucol_next(elements_, &status);
        if (U_SUCCESS(status) && element != UCOL_NULLORDER) {
            asciiOfPrimary_.emplace(ucol_primaryOrder(element), c);
        }
    }
    return U_SUCCESS(status);
}

void Folder::foldWithCollator(std::string_view run, std::string& out) {
    if (!openCollator()) {
        out.append(run);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    utf16_.resize(run.size());
    std::int32_t length = 0;
    u_strFromUTF8WithSub(utf16_.data(), static_cast<std::int32_t>(utf16_.size()), &length,
                         run.data(), static_cast<std::int32_t>(run.size()), 0xFFFD, nullptr,
                         &status);
    ucol_setText(elements_, utf16_.data(), length, &status);
    if (U_FAILURE(status)) {
        out.append(run);
        return;
    }
    while (true) {
        const std::int32_t element = ucol_next(elements_, &status);
        if (U_FAILURE(status) || element == UCOL_NULLORDER) break;
        const auto primary = static_cast<std::uint32_t>(ucol_primaryOrder(element));
        if (primary == 0) continue;  // accents, case, ignorable characters
        const auto ascii = asciiOfPrimary_.find(primary);
        if (ascii != asciiOfPrimary_.end()) {
            out.push_back(ascii->second);
        } else {
            appendPrivate(primary, out);
        }
    }
}

}  // namespace emojifind
