// Which languages to search, and CLDR's fallback between them. MIT
// licence: see LICENSE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace emojifind {

// The CLDR locale of a POSIX locale name or a language tag: "de_CH.UTF-8",
// "de-ch" and "de_CH@euro" give "de_CH". A language's old code gives the
// one that CLDR uses ("tl_PH" gives "fil_PH"), and the script that the name
// leaves to be understood is written out where it is not the language's
// own: "zh_TW" gives "zh_Hant_TW", "sr_RS@latin" "sr_Latn_RS". Empty for C, POSIX
// and anything that is not a locale name, which could otherwise reach the
// file system.
[[nodiscard]] std::string cldrLocale(std::string_view name);

// The languages the environment asks for, most wanted first: the colon list
// in LANGUAGE, else the first set of LC_ALL, LC_MESSAGES and LANG, as
// POSIX orders them. Unset variables are passed as empty.
[[nodiscard]] std::vector<std::string> languagesFromEnvironment(std::string_view language,
                                                                std::string_view lcAll,
                                                                std::string_view lcMessages,
                                                                std::string_view lang);

// A locale and the locales it falls back to, by CLDR's parentLocales or by
// leaving out the last part: de_CH, de; en_GB, en_001, en. Never root.
[[nodiscard]] std::vector<std::string> localeChain(std::string_view locale);

[[nodiscard]] bool isEnglish(std::string_view locale);

}  // namespace emojifind
