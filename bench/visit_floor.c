/* The copy loop of copy_loop.c that also visits each byte that may begin a
   conversion, reading the byte after it, and converts nothing: every colon
   that a name byte follows, as it does the first colon of each :code:, or
   with -r every byte that begins a character beyond ASCII right after an
   ASCII byte, as it does each emoji between words. A conversion that looks
   at each of these can take no less time on these texts. */
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { readSize = 128 * 1024 };
static char buffer[readSize + 64] __attribute__((aligned(4096)));
static volatile unsigned long seen;

/* One bit per byte of a 64-byte block, which may be read a byte past its
   end: the colons before a name byte, or the bytes from 0xC0; and the ASCII
   bytes. */
struct Marks {
    uint64_t marked;
    uint64_t ascii;
};

#if defined(__SSE2__)
#include <emmintrin.h>
static __m128i within(__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8((char)(low - 1))),
                         _mm_cmpgt_epi8(_mm_set1_epi8((char)(high + 1)), bytes));
}

static struct Marks marks(const char* block, int leads) {
    struct Marks found = {0, 0};
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128((const __m128i*)(block + 16 * part));
        const __m128i next = _mm_loadu_si128((const __m128i*)(block + 16 * part + 1));
        const __m128i name = _mm_or_si128(
            _mm_or_si128(within(next, 'a', 'z'), within(next, '0', '9')),
            _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('_')),
                         _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('+')),
                                      _mm_cmpeq_epi8(next, _mm_set1_epi8('-')))));
        const __m128i hit =
            leads ? _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8((char)0xC0)), bytes)
                  : _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')), name);
        found.marked |= (uint64_t)(uint16_t)_mm_movemask_epi8(hit) << (16 * part);
        found.ascii |= (uint64_t)(uint16_t)~_mm_movemask_epi8(bytes) << (16 * part);
    }
    return found;
}
#else
static int isNameByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' ||
           byte == '+' || byte == '-';
}

static struct Marks marks(const char* block, int leads) {
    struct Marks found = {0, 0};
    for (int at = 0; at < 64; ++at) {
        const unsigned char byte = (unsigned char)block[at];
        const int hit = leads ? byte >= 0xC0 : byte == ':' && isNameByte((unsigned char)block[at + 1]);
        found.marked |= (uint64_t)hit << at;
        found.ascii |= (uint64_t)(byte < 0x80) << at;
    }
    return found;
}
#endif

int main(int argc, char** argv) {
    const int leads = argc > 1 && strcmp(argv[1], "-r") == 0;
    unsigned long sum = 0;
    uint64_t asciiBefore = 1;
    for (;;) {
        ssize_t got = read(0, buffer, readSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            seen = sum;
            return got < 0;
        }
        memset(buffer + got, 0, 64);
        for (ssize_t base = 0; base < got; base += 64) {
            const struct Marks found = marks(buffer + base, leads);
            uint64_t bits = found.marked;
            if (leads) bits &= found.ascii << 1 | asciiBefore;
            asciiBefore = found.ascii >> 63;
            for (; bits != 0; bits &= bits - 1)
                sum += (unsigned char)buffer[base + __builtin_ctzll(bits) + 1];
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(1, buffer + done, (size_t)(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return 1;
            done += put;
        }
    }
}
