// Reads CLDR annotation files with expat. MIT licence: see LICENSE.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace emojifind {

// What an annotation gives: the short name (type="tts") or the keywords.
enum class AnnotationKind { name, keywords };

using AnnotationSink =
    std::function<void(std::string_view cp, AnnotationKind kind, std::string_view text)>;

// Calls sink for each annotation in the CLDR annotations file at path,
// leaving out those marked draft="unconfirmed" and those that only say to
// inherit ("↑↑↑"). False when the file cannot be read or is not
// well-formed XML; what was found before a fault has been passed on.
bool readAnnotations(const std::string& path, const AnnotationSink& sink);

}  // namespace emojifind
