// The memory routines that the compiler may call on its own, and strlen for
// the argument strings: there is no C library to provide them.
// MIT licence: see LICENSE.
#include <cstddef>

namespace {

// Fixed-size __builtin_memcpy always becomes plain moves, never a call.
template <std::size_t width>
void copyEnds(unsigned char* to, const unsigned char* from, std::size_t size) {
    unsigned char head[width];
    unsigned char tail[width];
    __builtin_memcpy(head, from, width);
    __builtin_memcpy(tail, from + size - width, width);
    __builtin_memcpy(to, head, width);
    __builtin_memcpy(to + size - width, tail, width);
}

}  // namespace

// Built with loop-pattern detection off, or these loops would turn into
// calls to themselves.
extern "C" {

// Pieces are short (a key, a value, a separator), so the copy goes in words
// that may overlap instead of byte by byte: a few moves for any size.
void* memcpy(void* __restrict destination, const void* __restrict source, std::size_t size) {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (size >= 16) {
        std::size_t done = 0;
        for (; done + 16 <= size; done += 16) {
            __builtin_memcpy(to + done, from + done, 16);
        }
        if (done < size) {
            __builtin_memcpy(to + size - 16, from + size - 16, 16);
        }
    } else if (size >= 8) {
        copyEnds<8>(to, from, size);
    } else if (size >= 4) {
        copyEnds<4>(to, from, size);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            to[i] = from[i];
        }
    }
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t size) {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        for (std::size_t i = 0; i < size; ++i) {
            to[i] = from[i];
        }
    } else {
        for (std::size_t i = size; i > 0; --i) {
            to[i - 1] = from[i - 1];
        }
    }
    return destination;
}

void* memset(void* destination, int byte, std::size_t size) {
    auto* to = static_cast<unsigned char*>(destination);
    for (std::size_t i = 0; i < size; ++i) {
        to[i] = static_cast<unsigned char>(byte);
    }
    return destination;
}

int memcmp(const void* left, const void* right, std::size_t size) {
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

void* memchr(const void* source, int byte, std::size_t size) {
    const auto* from = static_cast<const unsigned char*>(source);
    for (std::size_t i = 0; i < size; ++i) {
        if (from[i] == static_cast<unsigned char>(byte)) {
            return const_cast<unsigned char*>(from + i);
        }
    }
    return nullptr;
}

std::size_t strlen(const char* text) {
    std::size_t size = 0;
    while (text[size] != '\0') {
        ++size;
    }
    return size;
}

}  // extern "C"
