// Lexer: turns the bytes of a document into tokens, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reference/token.h"

namespace vesk {

// Works on bytes, decoding no encoding. Never fails: a lexical problem is an
// Error token whose text is the message. CR, LF and CR LF each end a line;
// columns count bytes.
class Lexer {
public:
    // `text` is borrowed and must outlive the lexer and every token it returns.
    explicit Lexer(std::string_view text) noexcept : text_(text) {}

    // The next token; EndOfFile at the end of the text, and again on every
    // later call.
    Token next();

private:
    // Steps over one byte, counting a line break (a CR LF pair is one break
    // and is stepped over whole).
    void step() noexcept;
    bool atEnd() const noexcept { return pos_ == text_.size(); }
    char peek() const noexcept { return text_[pos_]; }

    Token lexNewlines(SourcePos start) noexcept;
    Token lexString(SourcePos start);
    Token lexComment(SourcePos start) noexcept;
    Token lexWord(SourcePos start) noexcept;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    std::size_t lineStart_ = 0;
};

}  // namespace vesk
