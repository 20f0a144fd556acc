// How the writer puts a string as one token: bare when the reader would read
// the word back unchanged, else quoted with escapes. The tests' reference
// writer uses it too.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/compiler_hints.h"
#include "base/simd.h"
#include "store/text.h"
#include "text/byte_classes.h"
#include "text/c_heap_text.h"

namespace vesk {

// Writes the string at `to` between double quotes, with tab, newline,
// carriage return, double quote and backslash escaped; `to` has room for
// twice its bytes and the quotes. Returns the end of what it wrote.
char* putInQuotes(char* to, std::string_view s) noexcept;

// Whether the string is written bare: the reader reads it back unchanged as
// a bare word (its bytes all word bytes, backslashes included). The empty
// string and "key" (which would read back as a keyed-table header word) are
// always quoted.
inline bool writesBare(std::string_view s) noexcept {
    const char* const end = s.data() + s.size();
    return !s.empty() && skipWordBytes(s.data(), end) == end && s != "key";
}

// The most bytes putToken writes for a string of `n` bytes.
constexpr std::size_t tokenBound(std::size_t n) noexcept { return 2 * n + 2; }

// Exactly the bytes putToken writes for `s`: a second scan of it.
std::size_t tokenSize(std::string_view s) noexcept;

// Writes the string at `to` as one token, bare or as putInQuotes does; `to`
// has room for tokenBound(s.size()) bytes, or tokenSize(s). Returns the end
// of what it wrote. Inline wherever it is called: it is called once per
// token, and the call cost more than the scan of a short one.
// Forced: left to the compiler it stays out of line, and writing a 4 MB
// configuration takes 5.4 % more instructions.
VESK_ALWAYS_INLINE char* putToken(char* to, std::string_view s) noexcept {
    if (writesBare(s)) return putBytes(to, s.data(), s.size());
    return putInQuotes(to, s);
}

// The room putText may write past what it ends at: a whole 8-byte word.
constexpr std::size_t kTextSlack = 8;

// Writes the text as putToken writes its bytes; `to` has room for
// tokenBound(t.size()) bytes, or tokenSize, and kTextSlack more. A text
// held inline (up to six bytes, as most keys and values are) is classified
// and copied as the one 8-byte word it is: the bytes after it are NULs and
// its length byte (0x41 to 0x46), all word bytes. Saves 1.2 % of the
// instructions writing a 4 MB configuration; the 0.6 KB one, whose texts
// are mostly longer, takes 0.9 % more.
VESK_ALWAYS_INLINE char* putText(char* to, const Text& t) noexcept {
    if (t.isInline()) {
        const char* const word = t.data();
        const std::size_t n = t.size();
        if (nonWordMask(simd::loadLow(word)) == 0 && !(n == 3 && std::memcmp(word, "key", 3) == 0)) {
            std::memcpy(to, word, 8);
            return to + n;
        }
    }
    return putToken(to, t.view());
}

}  // namespace vesk
