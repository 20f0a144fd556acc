// The bulk scans (for the end of a bare word, for the next byte escaped
// between quotes, for the end of a quoted string's plain bytes) agree with
// the byte tables.
#include <gtest/gtest.h>

#include <string>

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
