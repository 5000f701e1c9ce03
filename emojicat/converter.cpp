// MIT licence: see LICENSE.
#include "emojicat/converter.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "emojicat/form_index.hpp"
#include "emojicat/forward_index.hpp"
#include "emojicat/known_rows.hpp"
#include "emojicat/reverse_index.hpp"
#include "emojicat/scan.hpp"

namespace emojicat {

// Fixed-size reads at any position of a text: its last bytes are read from
// a copy followed by zero bytes, which are neither colons nor name bytes.
class Windows {
public:
    // How many bytes may be read from any position before the end of the text.
    static constexpr std::size_t reach = 128;

    explicit Windows(std::string_view text)
        : text_{text.data()}, tailStart_{text.size() > 2 * reach ? text.size() - 2 * reach : 0} {
        if (!text.empty()) std::memcpy(tail_.data(), text_ + tailStart_, text.size() - tailStart_);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    [[nodiscard]] const char* text() const { return text_; }
    [[nodiscard]] const char* at(std::size_t position) const {
        return position < tailStart_ ? text_ + position : tail_.data() + (position - tailStart_);
    }

private:
    const char* text_;
    std::size_t tailStart_;
    std::array<char, 3 * reach> tail_{};
};

// Builds the output of one conversion in an Output: converted text and short
// stretches go into the room, long stretches of the input become pieces of
// their own.
class Writer {
public:
    explicit Writer(Output& out) : out_{out}, run_{out.room_.data() + out.used_}, at_{run_} {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        endRun();
        out_.used_ = static_cast<std::size_t>(at_ - out_.room_.data());
    }

    // Unchanged input read through windows, in blocks of Windows::reach
    // bytes, written at `at`, which is returned moved past it: the room is
    // written up to a block past the end. A long stretch is referenced.
    char* gap(char* at, const Windows& windows, std::size_t from, std::size_t size) {
        if (size >= Output::longStretch) {
            at_ = at;
            endRun();
            add(windows.text() + from, size);
            return at_;
        }
        std::size_t done = 0;
        do {
            std::memcpy(at + done, windows.at(from + done), Windows::reach);
            done += Windows::reach;
        } while (done < size);
        return at + size;
    }
    void gap(const Windows& windows, std::size_t from, std::size_t size) {
        at_ = gap(at_, windows, from, size);
    }

    // Where the next output goes. Bytes written through a local copy of it
    // cannot be taken for writes to it, which the compiler would otherwise
    // have to assume of every byte written.
    [[nodiscard]] char* cursor() const { return at_; }
    void moveTo(char* at) { at_ = at; }

    // Converted text of `size` bytes, which may be read as a block of blockBytes.
    template <std::size_t blockBytes>
    void converted(const char* from, std::size_t size) {
        std::memcpy(at_, from, blockBytes);
        at_ += size;
    }

private:
    void endRun() {
        if (at_ != run_) add(run_, static_cast<std::size_t>(at_ - run_));
        run_ = at_;
    }
    void add(const char* from, std::size_t size) {
        out_.pieces_[out_.count_++] = {const_cast<char*>(from), size};
    }

    Output& out_;
    char* run_;  // where the room's current piece starts
    char* at_;
};

std::size_t Output::size() const {
    std::size_t total = 0;
    for (const iovec& piece : pieces()) total += piece.iov_len;
    return total;
}

namespace {

constexpr ForwardIndex forwardIndex = buildForwardIndex();
constexpr ReverseIndex reverseIndex = buildReverseIndex();
constexpr FormIndex formIndex = buildFormIndex(reverseIndex);

// A name holds 1 to this many bytes, between the two colons of its key.
constexpr std::size_t maxNameSize = longestKey - 2;
// A value is copied as a block of this many bytes.
constexpr std::size_t valueBlockSize = 32;
static_assert(longestValue <= valueBlockSize && valueBlockSize <= paddedValueSize);

constexpr std::size_t growthOf(const codemap::EmojiRow& row) {
    const std::size_t bare = bareValue(row.value).size;
    if (bare == 0) return 1;
    return std::max((row.value.size() + row.key.size() - 1) / row.key.size(),
                    (row.key.size() + bare - 1) / bare);
}

constexpr bool rowsKeepGrowth() {
    return std::ranges::all_of(
        knownRows, [](const codemap::EmojiRow& row) { return growthOf(row) <= Output::maxGrowth; });
}

static_assert(rowsKeepGrowth(), "a code or an emoji grows more than Output::maxGrowth");
static_assert(maxNameSize + 1 <= maxHeldBack);
// A cluster that may still become an emoji: its bytes, each code point
// with a U+FE0F, and the ASCII byte of a keycap.
static_assert(longestMatch + 1 <= maxHeldBack);
static_assert(Output::slack >= std::max({Windows::reach, valueBlockSize, codeBlockSize}));
static_assert(maxNameSize + 2 < 64 && 64 + 1 <= Windows::reach);

constexpr std::array<bool, 256> nameBytes = [] {
    std::array<bool, 256> table{};
    for (unsigned byte = 'a'; byte <= 'z'; ++byte) table[byte] = true;
    for (unsigned byte = '0'; byte <= '9'; ++byte) table[byte] = true;
    table['_'] = table['+'] = table['-'] = true;
    return table;
}();

constexpr bool isNameByte(char byte) {
    return nameBytes[static_cast<unsigned char>(byte)];
}

// Whether a byte string could still grow into a name.
bool allNameBytes(std::string_view bytes) {
    return std::ranges::all_of(bytes, isNameByte);
}

// The slot of the key of this size at the start of window: a key's own
// slot if it is known, else any slot, whose key then differs.
[[gnu::always_inline]] inline std::size_t slotOf(const char* window, std::size_t size) {
    // The key's first and last word; in a key shorter than a word both
    // are its bytes.
    const std::uint64_t mask = codemap::firstBytes(size);
    const std::uint64_t hash = codemap::keyHash(
        size, loadLittle(window) & mask, loadLittle(window + codemap::lastWordAt(size)) & mask);
    return codemap::KnownIndex::slotAfter(hash,
                                          forwardIndex.terms[codemap::KnownIndex::bucketOf(hash)]);
}

// A colon that may open a code, the size of the key it would open, and the
// entry that key would have.
struct Candidate {
    std::size_t open;
    std::size_t keySize;
    std::size_t entry;
};

// A code found in the text: where its opening colon is, and its emoji.
struct Hit {
    std::size_t open;
    std::size_t keySize;
    const char* value;
    std::size_t valueSize;
};

// :name: to emoji. Each colon either closes a code that the colon before it
// opened, or is left to open the next one; only a colon that a name byte
// follows may open one, and it is paired with the next colon.
//
// Codes may stand a few bytes apart, and whether a colon opens one is a
// guess that fails too often: a stretch of the text is done in three passes
// with no branch on what a colon opens, one that lists the colons that may
// open a code, one that looks each up and keeps the codes, and one that
// writes them.
template <std::uint64_t (*openersOf)(const char*), std::uint64_t (*colonsAt)(const char*),
          std::uint64_t (*equalAt)(const char*, const char*)>
[[gnu::always_inline]] inline std::size_t codesToEmojiWith(std::string_view in, bool atEnd,
                                                           Writer& out) {
    const std::size_t size = in.size();
    const Windows windows{in};
    std::size_t copied = 0;                // in[copied, ...) is still to be written out
    std::size_t taken = 0;                 // one past the closing colon of the last code taken
    std::size_t closed = ~std::size_t{0};  // the closing colon of the last code taken
    constexpr std::size_t stepSize = 32 * blockSize;
    // Every byte of a block may be a colon that opens a code; four more are
    // written past the last one.
    std::array<Candidate, stepSize + 4> opens;
    std::array<Hit, stepSize> hits;
    for (std::size_t step = 0; step < size; step += stepSize) {
        std::size_t openCount = 0;
        const std::size_t stepEnd = std::min(size, step + stepSize);
        for (std::size_t base = step; base < stepEnd; base += blockSize) {
            std::uint64_t marks = openersOf(windows.at(base));
            // In most text most blocks hold none.
            if (marks == 0) continue;
            // Most blocks hold at most four: they are listed without a branch.
            for (std::size_t k = 0; k < 4; ++k) {
                opens[openCount].open = base + static_cast<std::size_t>(std::countr_zero(marks));
                openCount += marks != 0 ? 1 : 0;
                marks &= marks - 1;
            }
            for (; marks != 0; marks &= marks - 1) {
                opens[openCount++].open = base + static_cast<std::size_t>(std::countr_zero(marks));
            }
        }

        // The lookups in two passes, each short enough that many run at once.
        for (std::size_t i = 0; i < openCount; ++i) {
            const char* const window = windows.at(opens[i].open);
            // 1 to maxNameSize name bytes between the two colons; no key
            // has a single byte.
            const auto nameSize = static_cast<std::size_t>(std::countr_zero(colonsAt(window + 1)));
            const std::size_t keySize = nameSize <= maxNameSize ? nameSize + 2 : 1;
            opens[i].keySize = keySize;
            opens[i].entry = forwardIndex.slots[slotOf(window, keySize)];
        }
        std::size_t hitCount = 0;
        for (std::size_t i = 0; i < openCount; ++i) {
            const std::size_t open = opens[i].open;
            const std::size_t keySize = opens[i].keySize;
            const char* const row = forwardIndex.packed.data() + opens[i].entry;
            // Keys are made of name bytes only, so a key found also proves
            // that the candidate is a well-formed code.
            const bool known =
                static_cast<unsigned char>(row[0]) == keySize &&
                (~equalAt(windows.at(open), row + 2) & ((std::uint64_t{1} << keySize) - 1)) == 0;
            const bool takes = known && open != closed;
            closed = takes ? open + keySize - 1 : closed;
            taken = takes ? open + keySize : taken;
            hits[hitCount] = {open, keySize, row + 2 + keySize, static_cast<unsigned char>(row[1])};
            // A code without emoji text (GitHub's own images) stays as it is, whole.
            hitCount += takes && row[1] != 0 ? 1 : 0;
        }

        char* at = out.cursor();
        for (std::size_t i = 0; i < hitCount; ++i) {
            at = out.gap(at, windows, copied, hits[i].open - copied);
            std::memcpy(at, hits[i].value, valueBlockSize);
            at += hits[i].valueSize;
            copied = hits[i].open + hits[i].keySize;
        }
        out.moveTo(at);
    }

    std::size_t consumed = size;
    // A name that the input has not finished yet.
    if (!atEnd) {
        const std::size_t from = size > maxNameSize + 1 ? size - maxNameSize - 1 : 0;
        const auto* colon = static_cast<const char*>(memrchr(in.data() + from, ':', size - from));
        if (colon != nullptr) {
            const auto open = static_cast<std::size_t>(colon - in.data());
            if (open >= taken && allNameBytes(in.substr(open + 1))) consumed = open;
        }
    }
    out.gap(windows, copied, consumed - copied);
    return consumed;
}

#if defined(__x86_64__)
[[gnu::target("avx2,bmi")]] std::size_t codesToEmojiAvx2(std::string_view in, bool atEnd,
                                                         Writer& out) {
    return codesToEmojiWith<avx2OpenerMask, avx2ColonMask, avx2EqualMask>(in, atEnd, out);
}
#endif

std::size_t codesToEmoji(std::string_view in, bool atEnd, Writer& out) {
#if defined(__x86_64__)
    static const bool avx2 = hasAvx2();
    if (avx2) return codesToEmojiAvx2(in, atEnd, out);
#endif
    return codesToEmojiWith<openerMask, colonMask, equalMask>(in, atEnd, out);
}

// A code point that is not valid UTF-8: each of its bytes stands alone,
// with a grapheme break on either side.
constexpr std::int32_t invalidCodePoint = -1;

constexpr std::array<std::uint8_t, 256> sequenceSizes = [] {
    std::array<std::uint8_t, 256> sizes{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        sizes[byte] = static_cast<std::uint8_t>(sequenceSize(static_cast<unsigned char>(byte)));
    }
    return sizes;
}();

struct Step {
    std::int32_t point;
    std::size_t size;  // 0: a sequence that the end of the input cuts short
};

Step decodeAt(std::string_view in, std::size_t at, bool atEnd) {
    const auto lead = static_cast<unsigned char>(in[at]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t want = sequenceSizes[lead];
    if (at + want > in.size() && !atEnd) {
        const bool cut = std::ranges::all_of(in.substr(at + 1), isContinuationByte);
        if (cut) return {invalidCodePoint, 0};
    }
    utf8proc_int32_t point = 0;
    const utf8proc_ssize_t size =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(in.data() + at),
                         static_cast<utf8proc_ssize_t>(in.size() - at), &point);
    if (size <= 0) return {invalidCodePoint, 1};
    return {point, static_cast<std::size_t>(size)};
}

// Whether UAX #29 puts a grapheme cluster break between two code points.
bool breaksBetween(std::int32_t before, std::int32_t after, std::int32_t& state) {
    if (before < 0 || after < 0) {
        state = 0;
        return true;
    }
    return utf8proc_grapheme_break_stateful(before, after, &state);
}

// The grapheme cluster that goes on after a code point.
struct Cluster {
    std::size_t end;
    std::int32_t last;   // its last code point
    std::int32_t state;  // the break state after it
    bool open;           // it reaches the end of the input and may go on
    bool cut;            // the input ends in the middle of a code point at `end`
};

Cluster clusterAfter(std::string_view in, std::size_t at, std::int32_t point, std::int32_t state,
                     bool atEnd) {
    while (at < in.size()) {
        const Step next = decodeAt(in, at, atEnd);
        if (next.size == 0) return {at, point, state, true, true};
        std::int32_t after = state;
        if (breaksBetween(point, next.point, after)) return {at, point, state, false, false};
        state = after;
        point = next.point;
        at += next.size;
    }
    return {at, point, state, true, false};
}

struct TrieWalk {
    bool alive;     // every byte was walked: the bytes begin an emoji
    bool cut;       // the bytes end in part of a U+FE0F
    bool selector;  // the last code point has its U+FE0F
    std::uint16_t node;
};

// Walks the index over the bytes of a cluster, each code point of which
// may carry one U+FE0F.
TrieWalk walkValue(std::string_view bytes) {
    std::uint16_t node = 0;
    bool selector = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (node != 0 && !selector && reverseIndex.nodes[node].takesSelector) {
            const std::string_view rest = bytes.substr(i, variationSelector.size());
            if (rest == variationSelector) {
                i += variationSelector.size();
                selector = true;
                continue;
            }
            if (rest.size() < variationSelector.size() && variationSelector.starts_with(rest)) {
                return {true, true, false, node};
            }
        }
        node = reverseIndex.child(node, static_cast<unsigned char>(bytes[i]));
        if (node == 0) return {false, false, false, 0};
        selector = false;
        ++i;
    }
    return {true, false, selector, node};
}

// The code of a cluster that is an emoji, as one plus its offset in
// reverseIndex.codes; 0 for any other cluster.
std::uint16_t codeOf(const TrieWalk& walk) {
    if (!walk.alive || walk.cut) return 0;
    const TrieNode& node = reverseIndex.nodes[walk.node];
    if (node.textDefault && !walk.selector) return 0;
    return node.code;
}

// Most emoji begin with a code point of the plane whose UTF-8 begins F0 9F:
// the node after each of them, by its last two bytes, saves four steps.
constexpr std::array<std::uint16_t, 64 * 64> emojiPlaneNodes = [] {
    std::array<std::uint16_t, 64 * 64> nodes{};
    const std::uint16_t plane = reverseIndex.child(reverseIndex.child(0, 0xF0), 0x9F);
    for (unsigned third = 0; third < 64; ++third) {
        const std::uint16_t node =
            reverseIndex.child(plane, static_cast<unsigned char>(0x80 | third));
        for (unsigned fourth = 0; fourth < 64 && node != 0; ++fourth) {
            nodes[third * 64 + fourth] =
                reverseIndex.child(node, static_cast<unsigned char>(0x80 | fourth));
        }
    }
    return nodes;
}();

struct Match {
    std::size_t end;
    std::uint16_t code;
};

// The longest emoji at `start` whose code points, each with an optional
// U+FE0F, the text holds: where it ends, and its code (0 for none).
Match longestEmoji(std::string_view text, std::size_t start) {
    Match best{start, 0};
    std::uint16_t node = 0;
    std::size_t at = start;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The byte at `at` is walked already.
    bool walked = false;
    if (start + 4 <= text.size() && byteAt(start) == 0xF0 && byteAt(start + 1) == 0x9F &&
        (byteAt(start + 2) & 0xC0U) == 0x80 && (byteAt(start + 3) & 0xC0U) == 0x80) {
        node = emojiPlaneNodes[(byteAt(start + 2) & 0x3FU) * 64 + (byteAt(start + 3) & 0x3FU)];
        if (node == 0) return best;
        at = start + 3;
        walked = true;
    }
    while (at < text.size()) {
        if (!walked) {
            node = reverseIndex.child(node, byteAt(at));
            if (node == 0) break;
        }
        walked = false;
        ++at;
        const TrieNode& reached = reverseIndex.nodes[node];
        if (!reached.endsCodePoint) continue;
        const bool selector =
            reached.takesSelector && text.substr(at, variationSelector.size()) == variationSelector;
        if (selector) at += variationSelector.size();
        if (reached.code != 0 && (selector || !reached.textDefault)) best = {at, reached.code};
        if (reached.span == 0) break;
    }
    return best;
}

// The masks that keep the first n bytes of four words.
constexpr std::array<std::array<std::uint64_t, 4>, formWindowSize + 1> formMasks = [] {
    std::array<std::array<std::uint64_t, 4>, formWindowSize + 1> masks{};
    for (std::size_t size = 0; size <= formWindowSize; ++size) {
        for (std::size_t part = 0; part < 4; ++part) {
            masks[size][part] = codemap::firstBytes(size > 8 * part ? size - 8 * part : 0);
        }
    }
    return masks;
}();

// The code of the emoji that the `size` bytes at window spell exactly, in
// one of the forms that formIndex holds; 0 for any other bytes. The window
// holds 64 readable bytes.
std::uint16_t usualFormCode(const char* window, std::size_t size) {
    std::array<std::uint64_t, 4> words{};
    for (std::size_t part = 0; part < words.size(); ++part) {
        words[part] = loadLittle(window + 8 * part) & formMasks[size][part];
    }
    using Hash = detail::FormHash;
    const std::uint64_t hash = formHash(size, words);
    const char* const form =
        formIndex.packed.data() +
        formIndex.slots[Hash::slotAfter(hash, formIndex.terms[Hash::bucketOf(hash)])];
    // Both tests are made, with no branch between them.
    const bool same = (static_cast<unsigned char>(form[0]) == size) &
                      ((~equalMask(window, form + 3) & ((std::uint64_t{1} << size) - 1)) == 0);
    const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(form[1]) |
                                                 static_cast<unsigned char>(form[2]) << 8);
    return same ? code : 0;
}

bool isKeycapBase(char byte) {
    return byte == '#' || byte == '*' || (byte >= '0' && byte <= '9');
}

// The code points beyond ASCII that begin an emoji, one bit each. Most
// characters beyond ASCII in a text begin none (’, é, —): a look at this
// settles them, where the index's tables, pushed out of the cache by the
// text streaming past, would cost a miss for each step down.
class FirstCodePoints {
public:
    constexpr FirstCodePoints() {
        for (const codemap::EmojiRow& row : knownRows) {
            const BareValue bare = bareValue(row.value);
            if (bare.size == 0 || static_cast<unsigned char>(bare.bytes[0]) < 0x80) continue;
            const std::size_t at = slotOf(leadingCodePoint(bare.bytes.data()));
            if (at == none) throw "an emoji begins outside the code points that the bits cover";
            bits_[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }

    // Whether an emoji may begin with the character that bytes begins, whose
    // continuation bytes are there.
    [[nodiscard]] constexpr bool mayBegin(const char* bytes) const {
        const std::size_t at = slotOf(leadingCodePoint(bytes));
        return at != none && ((bits_[at / 64] >> (at % 64)) & 1U) != 0;
    }

private:
    static constexpr char32_t lowEnd = 0x3400;
    static constexpr char32_t highStart = 0x1F000;
    static constexpr char32_t highEnd = 0x1FC00;
    static constexpr std::size_t none = ~std::size_t{0};

    static constexpr std::size_t slotOf(char32_t point) {
        if (point < lowEnd) return point;
        if (point >= highStart && point < highEnd) return lowEnd + (point - highStart);
        return none;
    }

    std::array<std::uint64_t, (lowEnd + highEnd - highStart) / 64> bits_{};
};

constexpr FirstCodePoints firstCodePoints;

}  // namespace

std::size_t Converter::convert(std::string_view text, TextEnd end, Output& out) {
    Writer writer{out};
    const bool atEnd = end == TextEnd::last;
    if (direction_ == Direction::toEmoji) return codesToEmoji(text, atEnd, writer);

    // Emoji to :name:, a grapheme cluster at a time. Every emoji but a
    // keycap begins with a multi-byte sequence, and a keycap's ASCII base
    // is followed by one, so only clusters with a lead byte need a look.
    const char* const bytes = text.data();
    const Windows windows{text};
    std::size_t copied = 0;  // text[copied, ...) is still to be written out
    std::size_t pos = 0;     // text[0, pos) is settled, and pos begins a cluster
    std::size_t consumed = text.size();
    bool stopped = false;  // at a cluster that the end of the text leaves open
    const auto settle = [&](std::size_t upTo) {
        writer.gap(windows, copied, upTo - copied);
        copied = upTo;
    };

    // The rest of a cluster whose start went out with the last text stays as it is.
    if (before_ != noCodePoint && !text.empty()) {
        const Step first = decodeAt(text, 0, atEnd);
        if (first.size == 0) return 0;
        std::int32_t state = breakState_;
        if (!breaksBetween(before_, first.point, state)) {
            const Cluster rest = clusterAfter(text, first.size, first.point, state, atEnd);
            if (rest.open && !atEnd) {
                before_ = rest.last;
                breakState_ = rest.state;
                settle(rest.end);
                return rest.end;
            }
            pos = rest.end;
        }
    }
    before_ = noCodePoint;
    breakState_ = 0;

    forEachMarked(bytes, text.size(), pos, leadMask, [&](std::size_t lead) {
        // Most emoji stand between ASCII bytes, and so do most other
        // characters. No emoji begins with a code point that joins the
        // one before it, nor ends with one that joins the one after it,
        // and each is one grapheme cluster (the tests check all three),
        // so such a cluster is settled without looking up a break. Only
        // a keycap's base before it may begin the cluster.
        const bool startsHere = lead == pos || !isKeycapBase(bytes[lead - 1]);
        if (startsHere) {
            // Most often the emoji is all the text holds up to the next
            // ASCII byte, in one of its usual forms.
            const char* const window = windows.at(lead);
            const auto run = static_cast<std::size_t>(std::countr_zero(~highMask(window)));
            const std::uint16_t usual =
                run <= formWindowSize && lead + run < text.size() ? usualFormCode(window, run) : 0;
            if (usual != 0) {
                settle(lead);
                const char* const name = reverseIndex.codes.data() + usual - 1;
                writer.converted<codeBlockSize>(name + 1, static_cast<unsigned char>(name[0]));
                copied = pos = lead + run;
                return pos;
            }
            const std::size_t after = lead + sequenceSizes[static_cast<unsigned char>(bytes[lead])];
            // One character and then plain text: a cluster of its own.
            const bool aloneBeforeAscii =
                after + 1 < text.size() && static_cast<unsigned char>(bytes[after]) < 0x80 &&
                !isKeycapBase(bytes[after]) &&
                std::ranges::all_of(text.substr(lead + 1, after - lead - 1), isContinuationByte);
            if (aloneBeforeAscii && !firstCodePoints.mayBegin(window)) {
                pos = after;
                return pos;
            }
            const Match match = longestEmoji(text, lead);
            if (match.code != 0 && match.end < text.size() &&
                static_cast<unsigned char>(bytes[match.end]) < 0x80) {
                settle(lead);
                const char* const name = reverseIndex.codes.data() + match.code - 1;
                writer.converted<codeBlockSize>(name + 1, static_cast<unsigned char>(name[0]));
                copied = pos = match.end;
                return pos;
            }
            if (match.code == 0 && aloneBeforeAscii) {
                pos = after;  // one character that begins no emoji, then plain text
                return pos;
            }
        }
        // Where the cluster of this code point starts: here, or at an ASCII
        // byte before it that the code point extends (a keycap's base).
        const Step first = decodeAt(text, lead, atEnd);
        std::size_t start = lead;
        std::int32_t state = 0;
        const bool afterAscii = lead > pos;
        const std::int32_t previous =
            afterAscii ? static_cast<unsigned char>(bytes[lead - 1]) : noCodePoint;
        const bool asciiBefore = afterAscii && previous < 0x80;
        if (first.size == 0) {
            // Cut short by the end of the input: wait for the rest, with
            // a keycap's base, or knowing what came before.
            const bool withBase = asciiBefore && isKeycapBase(bytes[lead - 1]);
            consumed = withBase ? lead - 1 : lead;
            if (!withBase && afterAscii) before_ = asciiBefore ? previous : invalidCodePoint;
            stopped = true;
            return stopVisiting;
        }
        if (asciiBefore && !breaksBetween(previous, first.point, state)) start = lead - 1;
        const Cluster cluster = clusterAfter(text, lead + first.size, first.point, state, atEnd);
        const TrieWalk walk = walkValue(text.substr(start, cluster.end - start));
        if (cluster.open && !atEnd) {
            const std::uint16_t code = cluster.cut ? 0 : codeOf(walk);
            const bool complete = end == TextEnd::pause && code != 0 && walk.selector;
            stopped = true;
            if (!complete && walk.alive) {
                consumed = start;  // it may still become an emoji
                return stopVisiting;
            }
            if (complete) {
                settle(start);
                const char* const name = reverseIndex.codes.data() + code - 1;
                writer.converted<codeBlockSize>(name + 1, static_cast<unsigned char>(name[0]));
                copied = cluster.end;
            }
            // What follows in the next input may still belong to this cluster.
            consumed = cluster.end;
            before_ = cluster.last;
            breakState_ = cluster.state;
            return stopVisiting;
        }
        if (const std::uint16_t code = codeOf(walk)) {
            settle(start);
            const char* const name = reverseIndex.codes.data() + code - 1;
            writer.converted<codeBlockSize>(name + 1, static_cast<unsigned char>(name[0]));
            copied = cluster.end;
        }
        pos = cluster.end;
        return pos;
    });
    if (!atEnd && !stopped && pos < text.size()) {
        // Plain bytes at the end: a keycap's base may still get its U+20E3,
        // and a code point that extends any other ASCII byte stays with it.
        const auto last = static_cast<unsigned char>(text.back());
        if (isKeycapBase(text.back())) {
            consumed = text.size() - 1;
        } else if (last < 0x80) {
            before_ = last;
        }
    }
    if (atEnd) before_ = noCodePoint;
    settle(consumed);
    return consumed;
}

}  // namespace emojicat
