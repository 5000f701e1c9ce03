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

static int isNameByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' ||
           byte == '+' || byte == '-';
}

static struct Marks portableMarks(const char* block, int leads) {
    struct Marks found = {0, 0};
    for (int at = 0; at < 64; ++at) {
        const unsigned char byte = (unsigned char)block[at];
        const int hit = leads ? byte >= 0xC0 : byte == ':' && isNameByte((unsigned char)block[at + 1]);
        found.marked |= (uint64_t)hit << at;
        found.ascii |= (uint64_t)(byte < 0x80) << at;
    }
    return found;
}

static unsigned long portableVisitAll(ssize_t got, int leads, uint64_t* asciiBefore) {
    unsigned long sum = 0;
    for (ssize_t base = 0; base < got; base += 64) {
        const struct Marks found = portableMarks(buffer + base, leads);
        uint64_t bits = found.marked;
        if (leads) bits &= found.ascii << 1 | *asciiBefore;
        *asciiBefore = found.ascii >> 63;
        for (; bits != 0; bits &= bits - 1)
            sum += (unsigned char)buffer[base + __builtin_ctzll(bits) + 1];
    }
    return sum;
}

#if defined(__x86_64__)
#include <immintrin.h>
__attribute__((target("avx2"), always_inline)) static inline __m256i within(__m256i bytes, char low, char high) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8((char)(low - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8((char)(high + 1)), bytes));
}

__attribute__((target("avx2"), always_inline)) static inline struct Marks avx2Marks(const char* block, int leads) {
    struct Marks found = {0, 0};
    for (int part = 0; part < 2; ++part) {
        const __m256i bytes = _mm256_loadu_si256((const __m256i*)(block + 32 * part));
        const __m256i next = _mm256_loadu_si256((const __m256i*)(block + 32 * part + 1));
        const __m256i name = _mm256_or_si256(
            _mm256_or_si256(within(next, 'a', 'z'), within(next, '0', '9')),
            _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('_')),
                            _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('+')),
                                            _mm256_cmpeq_epi8(next, _mm256_set1_epi8('-')))));
        const __m256i hit =
            leads ? _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8((char)0xC0)), bytes)
                  : _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(':')), name);
        found.marked |= (uint64_t)(uint32_t)_mm256_movemask_epi8(hit) << (32 * part);
        found.ascii |= (uint64_t)(uint32_t)~_mm256_movemask_epi8(bytes) << (32 * part);
    }
    return found;
}

/* Most blocks mark at most four bytes: those are visited without a branch
   on how many there are, which would be a guess that fails often. With none
   left, tzcnt gives 64, and the byte read, which the buffer's spare end
   holds, is not counted. */
__attribute__((target("avx2,bmi"), always_inline)) static inline unsigned long avx2Visit(
    ssize_t got, int leads, uint64_t* asciiBefore) {
    unsigned long sum = 0;
    for (ssize_t base = 0; base < got; base += 64) {
        const struct Marks found = avx2Marks(buffer + base, leads);
        uint64_t bits = found.marked;
        if (leads) bits &= found.ascii << 1 | *asciiBefore;
        *asciiBefore = found.ascii >> 63;
        for (int k = 0; k < 4; ++k) {
            const unsigned long byte = (unsigned char)buffer[base + (ssize_t)_tzcnt_u64(bits) + 1];
            sum += byte * (bits != 0);
            bits = _blsr_u64(bits);
        }
        for (; bits != 0; bits &= bits - 1)
            sum += (unsigned char)buffer[base + __builtin_ctzll(bits) + 1];
    }
    return sum;
}

__attribute__((target("avx2,bmi"))) static unsigned long avx2VisitAll(ssize_t got, int leads,
                                                                      uint64_t* asciiBefore) {
    return leads ? avx2Visit(got, 1, asciiBefore) : avx2Visit(got, 0, asciiBefore);
}

static unsigned long visitAll(ssize_t got, int leads, uint64_t* asciiBefore) {
    static int avx2 = -1;
    if (avx2 < 0) avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    return avx2 ? avx2VisitAll(got, leads, asciiBefore) : portableVisitAll(got, leads, asciiBefore);
}
#else
static unsigned long visitAll(ssize_t got, int leads, uint64_t* asciiBefore) {
    return portableVisitAll(got, leads, asciiBefore);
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
        sum += visitAll(got, leads, &asciiBefore);
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(1, buffer + done, (size_t)(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return 1;
            done += put;
        }
    }
}
