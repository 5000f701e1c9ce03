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

/* A block is ruled out at once when it holds no colon, or with -r no byte
   beyond ASCII, as in most real text. */
__attribute__((target("avx2"), always_inline)) static inline uint64_t avx2Bits(
    const char* block, int leads, uint64_t* asciiBefore) {
    const __m256i low = _mm256_load_si256((const __m256i*)block);
    const __m256i high = _mm256_load_si256((const __m256i*)(block + 32));
    if (leads) {
        const uint64_t above = (uint64_t)(uint32_t)_mm256_movemask_epi8(low) |
                               (uint64_t)(uint32_t)_mm256_movemask_epi8(high) << 32;
        const uint64_t before = *asciiBefore;
        *asciiBefore = ~above >> 63;
        if (above == 0) return 0;
        const __m256i lead = _mm256_set1_epi8((char)0xC0);
        const uint64_t leadBits =
            (uint64_t)(uint32_t)_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(_mm256_max_epu8(low, lead), low)) |
            (uint64_t)(uint32_t)_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(_mm256_max_epu8(high, lead), high))
                << 32;
        return leadBits & (~above << 1 | before);
    }
    /* A name byte (a-z, 0-9, '_', '+', '-') by the classes of its two
       nibbles: a class of bytes per high nibble, and for each low nibble the
       classes that hold it. */
    const __m256i highClasses = _mm256_setr_epi8(0, 0, 1, 2, 0, 4, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 1, 2, 0, 4, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i lowClasses =
        _mm256_setr_epi8(0x12, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x18, 0x09, 0x08,
                         0x09, 0x08, 0x0C, 0x12, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A,
                         0x18, 0x09, 0x08, 0x09, 0x08, 0x0C);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i colon = _mm256_set1_epi8(':');
    uint64_t bits = 0;
    for (int part = 0; part < 2; ++part) {
        const __m256i next = _mm256_loadu_si256((const __m256i*)(block + 32 * part + 1));
        const __m256i classes = _mm256_and_si256(
            _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi16(next, 4), nibble)),
            _mm256_shuffle_epi8(lowClasses, _mm256_and_si256(next, nibble)));
        const __m256i notName = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
        const __m256i colons = _mm256_cmpeq_epi8(part == 0 ? low : high, colon);
        bits |= (uint64_t)(uint32_t)_mm256_movemask_epi8(_mm256_andnot_si256(notName, colons))
                << (32 * part);
    }
    return bits;
}

/* Most blocks mark at most four bytes: those are visited without a branch
   on how many there are, which would be a guess that fails often. With none
   left, tzcnt gives 64, and the byte read, which the buffer's spare end
   holds, is not counted. */
__attribute__((target("avx2,bmi"), always_inline)) static inline unsigned long avx2Visit(
    ssize_t got, int leads, uint64_t* asciiBefore) {
    unsigned long sum = 0;
    for (ssize_t base = 0; base < got; base += 64) {
        uint64_t bits = avx2Bits(buffer + base, leads, asciiBefore);
        if (bits == 0) continue;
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
