// How the writer puts a string as one token: bare when the reader would read
// the word back unchanged, else quoted with escapes. The tests' reference
// writer uses it too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/compiler_hints.h"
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

// Appends the string as one token, as putToken writes it.
void appendQuoted(std::string& out, std::string_view s);

}  // namespace vesk
