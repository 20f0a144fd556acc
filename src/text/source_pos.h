// SourcePos: where a token begins, carried from the lexer into parse errors.
#pragma once

#include <cstdint>

namespace vesk {

struct SourcePos {
    std::uint32_t line = 1;       // 1-based
    std::int32_t column = 1;      // 1-based, in bytes (a tab is one byte)
    std::uint64_t lineStart = 0;  // byte offset of the line's first byte
    std::uint64_t offset = 0;     // byte offset of the token's first byte
};

}  // namespace vesk
