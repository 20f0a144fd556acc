// The bulk scans (for the end of a bare word, for the next byte escaped
// between quotes, for the end of a quoted string's plain bytes, for the end
// of a line) agree with
// the byte tables, and the block operations they and the reader's key check
// are made of agree with a byte-by-byte oracle. They test the implementation
// of the blocks the build compiles: SSE2 on x86-64, the plain C++ one with
// VESK_PORTABLE_SIMD (CI's sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/simd.h"
#include "text/byte_classes.h"

using namespace vesk;

namespace {

// Every byte value as the stop byte at every position of texts of up to 40
// bytes, so each sixteen-byte step, the overlapping steps over the last
// bytes and the bytewise tail see it.
template <class Scan, class Reference>
void expectSameEnds(Scan scan, Reference reference) {
    for (int stop = 0; stop < 256; ++stop) {
        for (std::size_t len = 0; len <= 40; ++len) {
            for (std::size_t at = 0; at <= len; ++at) {
                std::string text(len, 'a');
                if (at < len) text[at] = static_cast<char>(stop);
                const char* begin = text.data();
                const char* end = begin + len;
                ASSERT_EQ(scan(begin, end) - begin, reference(begin, end) - begin)
                    << "byte " << stop << " at " << at << " of " << len;
            }
        }
    }
}

}  // namespace

TEST(WordScan, BytewiseStopsAtExactlyTheTwelveDelimiters) {
    const std::string stops = " \t\n\v\f\r[]{}\"#";
    for (int c = 0; c < 256; ++c) {
        const char b = static_cast<char>(c);
        EXPECT_EQ(isWordByte(b), stops.find(b) == std::string::npos) << c;
    }
}

TEST(WordScan, DefaultScanMatchesTheTable) { expectSameEnds(skipWordBytes, skipWordBytesBytewise); }

TEST(EscapeScan, BytewiseStopsAtExactlyTheFiveEscapedBytes) {
    const std::string escaped = "\t\n\r\"\\";
    for (int c = 0; c < 256; ++c) {
        const char b = static_cast<char>(c);
        EXPECT_EQ(escapeLetter(b) != 0, escaped.find(b) != std::string::npos) << c;
    }
}

TEST(EscapeScan, DefaultScanMatchesTheTable) { expectSameEnds(skipUnescapedBytes, skipUnescapedBytesBytewise); }

TEST(StringScan, BytewiseStopsAtTheQuoteTheBackslashAndLineBreaks) {
    const std::string stops = "\"\\\n\r";
    for (int c = 0; c < 256; ++c) {
        const char b = static_cast<char>(c);
        EXPECT_EQ(isStringStop(b), stops.find(b) != std::string::npos) << c;
    }
}

TEST(StringScan, DefaultScanMatchesTheTable) { expectSameEnds(skipStringBytes, skipStringBytesBytewise); }

TEST(LineBreakScan, DefaultScanMatchesTheBytewiseOne) { expectSameEnds(skipToLineBreak, skipToLineBreakBytewise); }

namespace {

using Bytes = std::array<unsigned char, 16>;

// The lanes of `v`, read back through equal() and movemask() alone.
Bytes lanesOf(simd::Block v) {
    Bytes lanes{};
    for (int c = 0; c < 256; ++c) {
        const unsigned mask = simd::movemask(simd::equal(v, static_cast<char>(c)));
        for (int i = 0; i < 16; ++i) {
            if (mask >> i & 1) lanes[i] = static_cast<unsigned char>(c);
        }
    }
    return lanes;
}

unsigned oracleMask(const Bytes& bytes, const std::function<bool(unsigned char)>& test) {
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) mask |= unsigned(test(bytes[i])) << i;
    return mask;
}

// Block `value` at lane `at`, the other lanes changing with both.
Bytes blockWith(int value, int at) {
    Bytes bytes;
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(value * 7 + i * 37 + at + 1);
    bytes[at] = static_cast<unsigned char>(value);
    return bytes;
}

simd::Block loadBytes(const Bytes& bytes) { return simd::load(reinterpret_cast<const char*>(bytes.data())); }

struct BlockCase {
    std::string name;
    std::function<unsigned(simd::Block)> mask;
    std::function<bool(unsigned char)> oracle;
};

// Each operation the scans use, with a few compositions through `|`.
std::vector<BlockCase> blockCases() {
    std::vector<BlockCase> cases;
    cases.push_back({"movemask", [](simd::Block v) { return simd::movemask(v); },
                     [](unsigned char b) { return b >= 0x80; }});
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        cases.push_back({"equal " + std::to_string(c), [ch](simd::Block v) { return simd::movemask(simd::equal(v, ch)); },
                         [c](unsigned char b) { return b == c; }});
    }
    struct Range {
        unsigned char lo, hi;
    };
    const Range ranges[] = {{9, 13}, {0, 0}, {255, 255}, {0, 255}, {0, 0x7F}, {0x7F, 0x80}, {0x80, 0xFF}, {'a', 'z'}};
    for (const Range r : ranges) {
        cases.push_back({"inRange " + std::to_string(r.lo) + ".." + std::to_string(r.hi),
                         [r](simd::Block v) { return simd::movemask(simd::inRange(v, r.lo, r.hi)); },
                         [r](unsigned char b) { return r.lo <= b && b <= r.hi; }});
    }
    for (unsigned char bits : {0x00, 0x01, 0x20, 0x80}) {
        for (int c : {0x00, 0x20, 0x7B, 0x7D, 0x80, 0xA0, 0xFF}) {
            const char ch = static_cast<char>(c);
            cases.push_back({"withBits " + std::to_string(bits) + " equal " + std::to_string(c),
                             [bits, ch](simd::Block v) { return simd::movemask(simd::equal(simd::withBits(v, bits), ch)); },
                             [bits, c](unsigned char b) { return (b | bits) == c; }});
        }
    }
    cases.push_back({"equal 32 | equal 255 | inRange 9..13",
                     [](simd::Block v) {
                         return simd::movemask(simd::equal(v, ' ') | simd::equal(v, '\xFF') | simd::inRange(v, 9, 13));
                     },
                     [](unsigned char b) { return b == ' ' || b == 0xFF || (9 <= b && b <= 13); }});
    return cases;
}

}  // namespace

// Every byte value at every lane, under every case.
TEST(SimdBlock, OperationsMatchTheByteOracle) {
    SCOPED_TRACE(std::string(simd::kImplementation));
    const std::vector<BlockCase> cases = blockCases();
    for (int at = 0; at < 16; ++at) {
        for (int value = 0; value < 256; ++value) {
            const Bytes bytes = blockWith(value, at);
            const simd::Block v = loadBytes(bytes);
            for (const BlockCase& c : cases) {
                ASSERT_EQ(c.mask(v), oracleMask(bytes, c.oracle)) << c.name << ", byte " << value << " at " << at;
            }
        }
    }
}

// The loads put every byte value in its lane, from buffers of exactly the
// bytes they read, so that a sanitized build reports a read beyond them.
TEST(SimdBlock, LoadsPutEachByteInItsLane) {
    SCOPED_TRACE(std::string(simd::kImplementation));
    for (int at = 0; at < 16; ++at) {
        for (int value = 0; value < 256; ++value) {
            const Bytes want = blockWith(value, at);
            const auto whole = std::make_unique<char[]>(16);
            std::memcpy(whole.get(), want.data(), 16);
            ASSERT_EQ(lanesOf(simd::load(whole.get())), want) << "load, byte " << value << " at " << at;

            const auto lo = std::make_unique<char[]>(8), hi = std::make_unique<char[]>(8);
            std::memcpy(lo.get(), want.data(), 8);
            std::memcpy(hi.get(), want.data() + 8, 8);
            ASSERT_EQ(lanesOf(simd::loadHalves(lo.get(), hi.get())), want) << "halves, byte " << value << " at " << at;

            Bytes low{};
            std::copy(want.begin(), want.begin() + 8, low.begin());
            ASSERT_EQ(lanesOf(simd::loadLow(lo.get())), low) << "low half, byte " << value << " at " << at;

            const auto first = std::make_unique<char[]>(4), second = std::make_unique<char[]>(4);
            std::memcpy(first.get(), want.data(), 4);
            std::memcpy(second.get(), want.data() + 4, 4);
            ASSERT_EQ(lanesOf(simd::loadQuarters(first.get(), second.get())), low)
                << "quarters, byte " << value << " at " << at;
        }
    }
}

namespace {

struct TagCase {
    std::string name;
    std::array<std::uint32_t, 16> tags;
    unsigned want;  // the positions equal to the tag looked for
};

std::vector<TagCase> tagCases(std::uint32_t tag) {
    std::vector<TagCase> cases;
    std::array<std::uint32_t, 16> others;
    for (std::uint32_t i = 0; i < 16; ++i) others[i] = tag + 1 + i;
    cases.push_back({"none", others, 0});
    for (int p = 0; p < 16; ++p) {
        auto tags = others;
        tags[p] = tag;
        cases.push_back({"at " + std::to_string(p), tags, 1u << p});
    }
    auto several = others;
    for (int p : {0, 3, 4, 9, 15}) several[p] = tag;
    cases.push_back({"several", several, 1u << 0 | 1u << 3 | 1u << 4 | 1u << 9 | 1u << 15});
    std::array<std::uint32_t, 16> all;
    all.fill(tag);
    cases.push_back({"all", all, 0xFFFF});
    // The same low half, one bit of the high half apart: a compare of
    // narrower lanes, or a narrowing that kept only some bits, would match.
    std::array<std::uint32_t, 16> high;
    for (int i = 0; i < 16; ++i) high[i] = tag ^ (0x10000u << i);
    cases.push_back({"high bits only", high, 0});
    auto highAndSome = high;
    highAndSome[2] = highAndSome[13] = tag;
    cases.push_back({"high bits, two equal", highAndSome, 1u << 2 | 1u << 13});
    return cases;
}

}  // namespace

// Tags with and without the top bit set (a length of 128 or more), read
// one word past a 16-byte boundary as the reader reads them.
TEST(SimdTags, SameTagsMatchesTheOracle) {
    SCOPED_TRACE(std::string(simd::kImplementation));
    for (std::uint32_t tag : {0x0A616B03u, 0x8A616BF3u, 0u, 0xFFFFFFF0u}) {
        for (const TagCase& c : tagCases(tag)) {
            alignas(16) std::array<std::uint32_t, 17> stored{};
            std::copy(c.tags.begin(), c.tags.end(), stored.begin() + 1);
            unsigned oracle = 0;
            for (int i = 0; i < 16; ++i) oracle |= unsigned(c.tags[i] == tag) << i;
            ASSERT_EQ(oracle, c.want) << c.name;
            EXPECT_EQ(simd::sameTags(stored.data() + 1, tag), c.want) << c.name << ", tag " << std::hex << tag;
        }
    }
}
