// The scans for the end of a bare word and of a quoted string's plain bytes
// (sixteen bytes a step where SSE2 is there) agree with the byte classes.
#include <gtest/gtest.h>

#include <string>

#include "text/byte_classes.h"

using namespace vesk;

namespace {

// Every byte value as the stop byte at every position of texts of up to 40
// bytes of `fill`, so each sixteen-byte step and the bytewise tail see it.
template <class Scan, class IsStop>
void expectStopsAt(Scan scan, IsStop isStop, char fill) {
    for (int stop = 0; stop < 256; ++stop) {
        for (std::size_t len = 0; len <= 40; ++len) {
            for (std::size_t at = 0; at <= len; ++at) {
                std::string text(len, fill);
                if (at < len) text[at] = static_cast<char>(stop);
                std::size_t want = 0;
                while (want < len && !isStop(text[want])) ++want;
                const char* begin = text.data();
                ASSERT_EQ(static_cast<std::size_t>(scan(begin, begin + len) - begin), want)
                    << "byte " << stop << " at " << at << " of " << len;
            }
        }
    }
}

}  // namespace

TEST(ByteClasses, WordBytesAreAllButWhitespaceAndTheDelimiters) {
    const std::string stops = " \t\n\v\f\r[]{}\"#";
    for (int c = 0; c < 256; ++c) {
        const char b = static_cast<char>(c);
        EXPECT_EQ(isWordByte(b), stops.find(b) == std::string::npos) << c;
    }
}

TEST(ByteClasses, ScansStopAtTheFirstStopByte) {
    expectStopsAt(skipWordBytes, isWordStop, 'a');
    expectStopsAt(skipStringBytes, isStringStop, 'a');
    expectStopsAt(skipStringBytes, isStringStop, ' ');
}
