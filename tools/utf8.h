// Checking UTF-8 byte by byte, for messages and JSON output.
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

}  // namespace vesk_tool
