// Checking UTF-8 byte by byte, for messages and JSON output, and the
// width a terminal gives a text.
#pragma once

#include <cstddef>
#include <string_view>

namespace vesk_tool {

// Length of the well-formed UTF-8 sequence starting at `i` (1 to 4), or 0
// when the bytes there are none: a stray continuation byte, an overlong
// form, a surrogate, a value past U+10FFFF or a truncated sequence.
std::size_t utf8Length(std::string_view s, std::size_t i);

// True when the whole text is well-formed UTF-8.
bool isUtf8(std::string_view s);

// The columns a terminal takes to show the text: none for a combining mark
// or an invisible format character (a byte-order mark, a zero-width space),
// two for a wide East Asian character or emoji, one for any other character
// and for each byte that is not UTF-8. For lining up a caret under text
// already escaped for the terminal; a tab counts as one.
std::size_t displayWidth(std::string_view s);

}  // namespace vesk_tool
