// The byte classes of the text format, fixed whatever the process locale
// says: one definition for the reader and the writer.
#pragma once

#include <array>

namespace vesk {

// Every byte that is neither whitespace (space, tab, LF, VT, FF, CR) nor a
// delimiter ([ ] { } " #) belongs to a bare word: NUL, other control bytes
// and 0x80-0xFF included. A text made of word bytes alone reads back
// unchanged as a bare word (but for "key", which is a keyword).
inline constexpr std::array<bool, 256> kWordByte = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', '[', ']', '{', '}', '"', '#'}) table[c] = false;
    return table;
}();

inline bool isWordByte(char c) noexcept { return kWordByte[static_cast<unsigned char>(c)]; }
inline bool isLineBreak(char c) noexcept { return c == '\n' || c == '\r'; }

}  // namespace vesk
