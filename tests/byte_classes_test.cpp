// The bulk scan for the end of a bare word agrees with the byte table.
#include <gtest/gtest.h>

#include <string>

#include "text/byte_classes.h"

using namespace vesk;

namespace {

// Every byte value as the stop byte at every position of texts of up to 40
// bytes, so each sixteen-byte step and the bytewise tail see it.
template <class Scan>
void expectSameEnds(Scan scan) {
    for (int stop = 0; stop < 256; ++stop) {
        for (std::size_t len = 0; len <= 40; ++len) {
            for (std::size_t at = 0; at <= len; ++at) {
                std::string text(len, 'a');
                if (at < len) text[at] = static_cast<char>(stop);
                const char* begin = text.data();
                const char* end = begin + len;
                ASSERT_EQ(scan(begin, end) - begin, skipWordBytesBytewise(begin, end) - begin)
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

TEST(WordScan, DefaultScanMatchesTheTable) { expectSameEnds(skipWordBytes); }

#ifdef VESK_WORD_SCAN_SSE2
TEST(WordScan, Sse2ScanMatchesTheTable) { expectSameEnds(skipWordBytesSse2); }
#endif
