// MIT licence: see LICENSE.
#include "emojifind/languages.hpp"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <string>
#include <utility>

#include "emojifind/english_annotations.hpp"

namespace emojifind {
namespace {

// Turns the locale names of environment variables into an ordered list of CLDR locales, and a
// locale into the chain of those it falls back on. languagesFromEnvironment hands each name to
// cldrLocale, which checks its parts, settles their case, replaces the language code where a table
// says so and may add a script. An empty result marks a name that cannot be used, and it is
// dropped. localeChain then climbs from one locale through its parents. The tables are searched by
// halves, so their rows must stay sorted.
constexpr bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool allOf(std::string_view text, bool (*test)(char)) {
    return std::all_of(text.begin(), text.end(), test);
}

// The value of the row with this key in a table of CLDR's sorted by key;
// else empty.
template <typename Row, std::size_t count>
std::string_view valueIn(const Row (&rows)[count], std::string_view Row::*keyOf,
                         std::string_view Row::*valueOf, std::string_view key) {
    const Row* found = std::lower_bound(
        std::begin(rows), std::end(rows), key,
        [keyOf](const Row& row, std::string_view wanted) { return row.*keyOf < wanted; });
    return found != std::end(rows) && found->*keyOf == key ? found->*valueOf : std::string_view{};
}

// The script that a POSIX modifier names ("latin" in sr_RS@latin), else the
// one that CLDR finds likely for the language in the region, where it is not
// the language's own (zh_TW is written in Hant); else empty.
std::string_view scriptOf(std::string_view locale, std::string_view modifier) {
    // ICU knows a script by its long name too, so "latin" gives Latn. A modifier that names no
    // script, such as "euro", falls through to the table.
    if (!modifier.empty()) {
        const int code = u_getPropertyValueEnum(UCHAR_SCRIPT, std::string{modifier}.c_str());
        if (code != UCHAR_INVALID_CODE) {
            const char* script = uscript_getShortName(static_cast<UScriptCode>(code));
            if (script != nullptr && std::string_view{script}.size() == 4) return script;
        }
    }
    return valueIn(likelyScripts, &LikelyScript::locale, &LikelyScript::script, locale);
}

// The language that CLDR puts in the place of a language's code, perhaps
// with a script ("fil" for "tl", "sr_Latn" for "sh"); else empty.
std::string_view replacementOf(std::string_view language) {
    return valueIn(languageAliases, &LanguageAlias::language, &LanguageAlias::replacement,
                   language);
}

}  // namespace

// Takes sr_RS.UTF-8@latin apart into the modifier latin and the name sr_RS, and puts it together
// again as sr_Latn_RS. The modifier must be taken first, since the next step cuts the name at the
// dot or the @.
std::string cldrLocale(std::string_view name) {
    const std::size_t at = name.find('@');
    const std::string_view modifier =
        at == std::string_view::npos ? std::string_view{} : name.substr(at + 1);
    name = name.substr(0, name.find_first_of(".@"));
    std::string locale;
    bool first = true;
    bool hasScript = false;
    while (!name.empty()) {
        const std::size_t end = std::min(name.find_first_of("_-"), name.size());
        const std::string_view part = name.substr(0, end);
        name.remove_prefix(std::min(end + 1, name.size()));
        if (first) {
            // This also turns away "C" and "POSIX", whose lengths of 1 and 5 fit no language code.
            if (part.size() < 2 || part.size() > 3 || !allOf(part, isAlpha)) return "";
            for (const char c : part) locale.push_back(lower(c));
            first = false;
            continue;
        }
        locale.push_back('_');
        // Length and kind of character decide what a part is: four letters a script, two letters
        // or three digits a region. So zh-hant-tw becomes zh_Hant_TW, while a variant, as in
        // ca_ES_VALENCIA, makes the whole name unusable.
        if (part.size() == 4 && allOf(part, isAlpha)) {
            hasScript = true;
            locale.push_back(upper(part[0]));
            for (const char c : part.substr(1)) locale.push_back(lower(c));
        } else if (part.size() == 2 && allOf(part, isAlpha)) {
            for (const char c : part) locale.push_back(upper(c));
        } else if (part.size() == 3 && allOf(part, isDigit)) {
            locale.append(part);
        } else {
            return "";
        }
    }
    if (locale.empty()) return locale;
    const std::size_t cut = std::min(locale.find('_'), locale.size());
    std::string language = locale.substr(0, cut);
    const std::string rest = locale.substr(cut);  // "", "_CH" or "_Latn_RS"
    std::string_view script;
    // With sr_Latn in the place of sh, sh_RS gives the language sr and the script Latn, and so
    // sr_Latn_RS. A replacement without a bar leaves script empty.
    if (const std::string_view replacement = replacementOf(language); !replacement.empty()) {
        const std::size_t bar = std::min(replacement.find('_'), replacement.size());
        language = replacement.substr(0, bar);
        script = replacement.substr(std::min(bar + 1, replacement.size()));
    }
    // A script written in the name wins over the others. It is already in rest, so adding one here
    // would give the locale two.
    if (hasScript) {
        script = {};
    } else if (script.empty()) {
        // The lookup uses the language after replacement, so the table needs no rows for replaced
        // codes.
        script = scriptOf(language + rest, modifier);
    }
    if (!script.empty()) language.append("_").append(script);
    return language.append(rest);
}

// A language list that is not empty decides alone, even if none of its names can be used. Its
// order is kept and repeats are dropped: fr_CH:fr:fr_CH gives fr_CH, then fr.
std::vector<std::string> languagesFromEnvironment(std::string_view language, std::string_view lcAll,
                                                  std::string_view lcMessages,
                                                  std::string_view lang) {
    std::vector<std::string> languages;
    const auto add = [&languages](std::string_view name) {
        std::string locale = cldrLocale(name);
        if (!locale.empty() &&
            std::find(languages.begin(), languages.end(), locale) == languages.end())
            languages.push_back(std::move(locale));
    };
    if (!language.empty()) {
        while (true) {
            const std::size_t colon = language.find(':');
            add(language.substr(0, colon));
            if (colon == std::string_view::npos) break;
            language.remove_prefix(colon + 1);
        }
        return languages;
    }
    // The first value that is set ends the search, usable or not: with lcAll "C" and lang "fr_FR"
    // the list stays empty.
    for (const std::string_view value : {lcAll, lcMessages, lang}) {
        if (!value.empty()) {
            add(value);
            break;
        }
    }
    return languages;
}

// The locale itself comes first and root is left out. The limit of 8 ends the walk even if parents
// in the table led back to each other.
std::vector<std::string> localeChain(std::string_view locale) {
    std::vector<std::string> chain;
    std::string current{locale};
    while (!current.empty() && current != "root" && chain.size() < 8) {
        chain.push_back(current);
        if (const std::string_view parent =
                valueIn(parentLocales, &ParentLocale::locale, &ParentLocale::parent, current);
            !parent.empty()) {
            current = parent;
        } else {
            // Without a parent in the table the last part is dropped: de_CH leads to de, and de,
            // having no bar, to the end.
            const std::size_t cut = current.rfind('_');
            current = cut == std::string::npos ? "" : current.substr(0, cut);
        }
    }
    return chain;
}

// The underscore keeps out longer codes that merely begin with en, such as enm.
bool isEnglish(std::string_view locale) {
    return locale == "en" || locale.starts_with("en_");
}

}  // namespace emojifind
