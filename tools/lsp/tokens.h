// The tokens of vesk text with their byte extents, for the language
// server's views of a document: where the offending token of a parse error
// ends, and where each entry of a parsed document stands. The library's
// reader keeps no positions past its first error, so the server reads the
// text again with this small scanner; it splits tokens exactly as the
// reader does (blanks, runs of line breaks, `#` to the end of the line,
// quoted strings with their escapes, brackets, bare words).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk_tool::lsp {

enum class TokenType : std::uint8_t {
    Word,      // a bare word other than `key`
    KeyWord,   // the bare word `key`
    Quoted,    // a double-quoted string, closed or not
    Comment,   // `#` to the end of the line
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Newline,   // a run of line-break bytes
    End,       // the end of the text (empty)
    Stray,     // a vertical tab or form feed where a token begins
};

struct Token {
    TokenType type = TokenType::End;
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // one past the last byte
};

class Scanner {
public:
    // Reads `text` from byte `from`; the text must outlive the scanner.
    explicit Scanner(std::string_view text, std::uint64_t from = 0) : text_(text), pos_(from) {}

    Token next();
    // The next token, left to be read again.
    Token peek();

private:
    std::string_view text_;
    std::uint64_t pos_;
};

// The text a token stands for, as the reader reads it: a word as it is, a
// quoted string with its escapes decoded, a comment without `#` and one
// space after it.
std::string tokenText(std::string_view text, const Token& token);

inline bool isValueToken(TokenType type) {
    return type == TokenType::Word || type == TokenType::KeyWord || type == TokenType::Quoted;
}

}  // namespace vesk_tool::lsp
