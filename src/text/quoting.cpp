/*
 * Writes a string between quotes by copying each run of plain bytes whole and escaping the byte
 * that ends it, and sizes a token with the same scan.
 */
#include "text/quoting.h"

namespace vesk {

char* putInQuotes(char* to, std::string_view s) noexcept {
    *to++ = '"';
    const char* p = s.data();
    const char* const end = p + s.size();
    for (;;) {
        const char* const escaped = skipUnescapedBytes(p, end);
        to = putBytes(to, p, static_cast<std::size_t>(escaped - p));
        if (escaped == end) break;
        *to++ = '\\';
        *to++ = escapeLetter(*escaped);
        p = escaped + 1;
    }
    *to++ = '"';
    return to;
}

std::size_t tokenSize(std::string_view s) noexcept {
    if (writesBare(s)) return s.size();
    // Each escaped byte adds one: a, tab, b takes 3 + 2 + 1 = 6.
    std::size_t n = s.size() + 2;
    const char* const end = s.data() + s.size();
    for (const char* p = skipUnescapedBytes(s.data(), end); p != end; p = skipUnescapedBytes(p + 1, end)) ++n;
    return n;
}

}  // namespace vesk
