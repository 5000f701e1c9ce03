// MIT licence: see LICENSE.
#include "emojifind/cldr.hpp"

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace emojifind {
namespace {

// What expat's callbacks share, passed to them as user data. It holds sink by reference, so the
// sink must live until parsing ends.
struct Reader {
    const AnnotationSink& sink;
    bool inside = false;
    AnnotationKind kind = AnnotationKind::keywords;
    std::string cp;
    std::string text;
};

void onStart(void* data, const XML_Char* element, const XML_Char** attributes) {
    auto& reader = *static_cast<Reader*>(data);
    if (std::strcmp(element, "annotation") != 0) return;
    reader.inside = true;
    // An annotation holds keywords unless its type attribute says otherwise.
    reader.kind = AnnotationKind::keywords;
    reader.cp.clear();
    reader.text.clear();
    // Expat gives names and values in turn, ended by a null pointer, hence the step of 2.
    for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
        const std::string_view name{at[0]};
        const std::string_view value{at[1]};
        if (name == "cp") {
            reader.cp = value;
        } else if (name == "type" && value == "tts") {
            reader.kind = AnnotationKind::name;
        } else if (name == "draft" && value == "unconfirmed") {
            // With inside cleared, onText and onEnd pass over the rest of this element.
            reader.inside = false;
            return;
        }
    }
}

void onEnd(void* data, const XML_Char* element) {
    auto& reader = *static_cast<Reader*>(data);
    if (!reader.inside || std::strcmp(element, "annotation") != 0) return;
    reader.inside = false;
    if (!reader.cp.empty() && !reader.text.empty() && reader.text != "↑↑↑")
        reader.sink(reader.cp, reader.kind, reader.text);
}

void onText(void* data, const XML_Char* text, int length) {
    auto& reader = *static_cast<Reader*>(data);
    // Expat may deliver one element's text in several pieces, without a terminating null, so they
    // are collected until onEnd.
    if (reader.inside) reader.text.append(text, static_cast<std::size_t>(length));
}

// Lets unique_ptr free the parser on each way out of readAnnotations.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

bool readAnnotations(const std::string& path, const AnnotationSink& sink) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser{XML_ParserCreate("UTF-8")};
    if (!parser) {
        ::close(fd);
        return false;
    }
    Reader reader{sink, false, AnnotationKind::keywords, {}, {}};
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);

    bool good = true;
    constexpr int bufferSize = 256 * 1024;
    while (good) {
        // Reading straight into expat's own buffer saves a copy; each read needs a fresh
        // XML_GetBuffer.
        void* buffer = XML_GetBuffer(parser.get(), bufferSize);
        if (buffer == nullptr) {
            good = false;
            break;
        }
        const ssize_t got = ::read(fd, buffer, bufferSize);
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            good = false;
            break;
        }
        // The empty read at the end is still passed on as the final piece, for only then can expat
        // report an unclosed element or an empty file.
        const bool last = got == 0;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(got), last ? 1 : 0) != XML_STATUS_OK)
            good = false;
        if (last) break;
    }
    ::close(fd);
    return good;
}

}  // namespace emojifind
