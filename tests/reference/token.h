// A token of the reference lexer: its kind, its place and its text.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "text/source_pos.h"
#include "text/token.h"

namespace vesk {

// Most tokens borrow their text from the source (or from a static message),
// so lexing a word, a comment or a string without escapes allocates nothing.
// Only a string with escapes and an invalid-escape message own their text.
class Token {
public:
    Token() noexcept = default;

    // `text` must outlive the token: the parser's source text or a literal.
    static Token borrowing(TokenKind kind, SourcePos pos, std::string_view text) noexcept {
        Token t(kind, pos);
        t.borrowed_ = text;
        return t;
    }
    static Token owning(TokenKind kind, SourcePos pos, std::string text) noexcept {
        Token t(kind, pos);
        t.owned_ = std::move(text);
        t.owns_ = true;
        return t;
    }

    // The bare word, the decoded string, the comment text or the message.
    std::string_view text() const noexcept { return owns_ ? std::string_view(owned_) : borrowed_; }

    // The text as a string of its own; moves it out of an owning token, so
    // the token's text is unspecified afterwards.
    std::string takeText() { return owns_ ? std::move(owned_) : std::string(borrowed_); }

    TokenKind kind = TokenKind::EndOfFile;
    SourcePos pos;

private:
    Token(TokenKind k, SourcePos p) noexcept : kind(k), pos(p) {}

    std::string_view borrowed_;
    std::string owned_;
    bool owns_ = false;
};

}  // namespace vesk
