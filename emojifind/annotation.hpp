// The rows of the generated English data. MIT licence: see LICENSE.
#pragma once

#include <string_view>

namespace emojifind {

// An emoji, fully qualified, with its CLDR short name and keywords and
// gemoji's description and tags; several keywords or tags joined by " | ".
struct EnglishAnnotation {
    std::string_view emoji;
    std::string_view name;
    std::string_view keywords;
    std::string_view description;
    std::string_view tags;
};

struct ParentLocale {
    std::string_view locale;
    std::string_view parent;
};

struct LanguageAlias {
    std::string_view language;
    std::string_view replacement;  // a language, perhaps with a script
};

struct LikelyScript {
    std::string_view locale;  // a language and a region
    std::string_view script;
};

}  // namespace emojifind
