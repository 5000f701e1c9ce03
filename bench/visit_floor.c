/* The copy loop of copy_loop.c that also visits each byte that may begin a
   conversion, reading the byte after it, and converts nothing: every colon,
   of which each :code: has two, or with -r every byte that begins a
   character beyond ASCII, as each emoji does. No conversion can do less. */
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { readSize = 128 * 1024 };
static char buffer[readSize + 64] __attribute__((aligned(4096)));
static volatile unsigned long seen;

/* One bit per byte of a 64-byte block: its colons, or its bytes from 0xC0. */
#if defined(__SSE2__)
#include <emmintrin.h>
static uint64_t marks(const char* block, int leads) {
    uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
        __m128i bytes = _mm_loadu_si128((const __m128i*)(block + 16 * part));
        __m128i hit = leads ? _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8((char)0xC0)), bytes)
                            : _mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'));
        bits |= (uint64_t)(uint16_t)_mm_movemask_epi8(hit) << (16 * part);
    }
    return bits;
}
#else
static uint64_t marks(const char* block, int leads) {
    uint64_t bits = 0;
    for (int at = 0; at < 64; ++at) {
        const unsigned char byte = (unsigned char)block[at];
        bits |= (uint64_t)(leads ? byte >= 0xC0 : byte == ':') << at;
    }
    return bits;
}
#endif

int main(int argc, char** argv) {
    const int leads = argc > 1 && strcmp(argv[1], "-r") == 0;
    unsigned long sum = 0;
    for (;;) {
        ssize_t got = read(0, buffer, readSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            seen = sum;
            return got < 0;
        }
        memset(buffer + got, 0, 64);
        for (ssize_t base = 0; base < got; base += 64) {
            for (uint64_t bits = marks(buffer + base, leads); bits != 0; bits &= bits - 1)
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
