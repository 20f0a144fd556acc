// How the writer puts a string as one token: bare when the reader would read
// the word back unchanged, else quoted with escapes. The tests' reference
// writer uses it too.
#pragma once

#include <string>
#include <string_view>

#include "base/compiler_hints.h"
#include "text/byte_classes.h"

namespace vesk {

// Appends the string between double quotes, with tab, newline, carriage
// return, double quote and backslash escaped. `Out` is std::string or
// CHeapText. Throws what growing `out` throws, with `out` holding a prefix
// of what was to be appended.
template <class Out>
void appendInQuotes(Out& out, std::string_view s);

// Appends the string as one token: bare whenever the reader would read it
// back unchanged as a bare word (its bytes all word bytes, backslashes
// included); otherwise as appendInQuotes does. The empty string and "key"
// (which would read back as a keyed-table header word) are always quoted.
// Throws as appendInQuotes does. Inline wherever it is called: it is called
// once per token, and the call cost more than the scan of a short one.
// Forced: left to the compiler it stays out of line, and writing a 4 MB
// configuration takes 5.4 % more instructions.
template <class Out>
VESK_ALWAYS_INLINE void appendQuoted(Out& out, std::string_view s) {
    const char* const end = s.data() + s.size();
    if (!s.empty() && skipWordBytes(s.data(), end) == end && s != "key") {
        out += s;
        return;
    }
    appendInQuotes(out, s);
}

}  // namespace vesk
