// The kinds of token of the vesk text and the names error messages give them.
#pragma once

#include <cstdint>
#include <string_view>

namespace vesk {

enum class TokenKind : std::uint8_t {
    Identifier,
    String,
    KeyKeyword,
    Comment,
    LeftBrace,
    RightBrace,
    LeftBracket,
    RightBracket,
    Newline,
    EndOfFile,
    Error,
};

// "identifier", "'{'", "end of file", ...: static text.
std::string_view tokenKindName(TokenKind kind) noexcept;

}  // namespace vesk
