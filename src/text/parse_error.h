// ParseError: the one exception the reader throws, with its rendered text.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "text/source_pos.h"

namespace vesk {

enum class ParseErrorCode : std::int32_t {
    UnexpectedToken = 0,
    UnexpectedEOF = 1,
    DuplicateKey = 2,
    DuplicateField = 3,
    RaggedRow = 4,
    InvalidEscape = 5,
    UnterminatedString = 6,
    NestedBlock = 7,
    ContentAfterBrace = 8,
    KeyInBlock = 9,
};

// The code's name; empty for a number outside 0 to 9. Static text.
std::string_view parseErrorCodeName(std::uint32_t code) noexcept;

class ParseError : public std::exception {
public:
    // Renders the text at once: "[file:]line:column: error: message\n",
    // then, for a non-empty source line, "  line\n  " and a caret under the
    // token (the lead-in repeats the line's tabs, never longer than the line).
    ParseError(ParseErrorCode code, SourcePos pos, std::string message, std::string fileName,
               std::string sourceLine);

    const char* what() const noexcept override { return rendered_.c_str(); }
    const std::string& rendered() const noexcept { return rendered_; }

    ParseErrorCode code;
    SourcePos pos;
    std::string message;
    std::string fileName;
    std::string sourceLine;

private:
    std::string rendered_;
};

// The line of `text` that starts at `lineStart`, without its line break.
std::string_view sourceLineAt(std::string_view text, std::uint64_t lineStart) noexcept;

// Where byte `offset` of `text` stands, lines counted as the reader counts
// them: CR LF is one line break, a lone CR or LF one each. Walks the text up
// to `offset`, so it is for reporting an error, not for every token.
SourcePos positionAt(std::string_view text, std::uint64_t offset) noexcept;

// The error `code` with `message` at byte `offset` of `text`, its source line
// cut from `text`, named `fileName` in the rendered text.
ParseError parseErrorAt(std::string_view text, std::string_view fileName, ParseErrorCode code,
                        std::uint64_t offset, std::string message);

}  // namespace vesk
