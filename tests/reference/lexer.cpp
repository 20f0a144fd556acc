#include "reference/lexer.h"

#include <string>

#include "text/byte_classes.h"

namespace vesk {

namespace {

constexpr std::string_view kUnterminated = "unterminated string";

}  // namespace

void Lexer::step() noexcept {
    const char c = text_[pos_++];
    if (c == '\n') {
        ++line_;
        lineStart_ = pos_;
    } else if (c == '\r') {
        if (!atEnd() && peek() == '\n') ++pos_;
        ++line_;
        lineStart_ = pos_;
    }
}

Token Lexer::next() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t')) ++pos_;
    const SourcePos start{line_, static_cast<std::int32_t>(pos_ - lineStart_ + 1), lineStart_, pos_};
    if (atEnd()) return Token::borrowing(TokenKind::EndOfFile, start, {});

    const auto single = [&](TokenKind kind) {
        ++pos_;
        return Token::borrowing(kind, start, text_.substr(start.offset, 1));
    };
    switch (peek()) {
        case '\n':
        case '\r':
            return lexNewlines(start);
        case '"':
            return lexString(start);
        case '#':
            return lexComment(start);
        case '{':
            return single(TokenKind::LeftBrace);
        case '}':
            return single(TokenKind::RightBrace);
        case '[':
            return single(TokenKind::LeftBracket);
        case ']':
            return single(TokenKind::RightBracket);
        case '\v':
        case '\f':
            // Whitespace that is neither blank nor line break cannot start
            // anything; the byte itself is the message.
            return single(TokenKind::Error);
        default:
            return lexWord(start);
    }
}

Token Lexer::lexNewlines(SourcePos start) noexcept {
    // A blank between two breaks ends the run, so a line of blanks yields a
    // second Newline token.
    do {
        step();
    } while (!atEnd() && isLineBreak(peek()));
    return Token::borrowing(TokenKind::Newline, start, {});
}

Token Lexer::lexString(SourcePos start) {
    ++pos_;  // the opening quote
    // The text stays a view into the source until the first escape; from
    // then on it is decoded into `decoded`, one run of plain bytes at a time.
    std::size_t runStart = pos_;
    std::string decoded;
    bool escaped = false;
    for (;;) {
        if (atEnd()) return Token::borrowing(TokenKind::Error, start, kUnterminated);
        const char c = peek();
        if (c == '"') {
            const std::string_view run = text_.substr(runStart, pos_ - runStart);
            ++pos_;
            if (!escaped) return Token::borrowing(TokenKind::String, start, run);
            decoded.append(run);
            return Token::owning(TokenKind::String, start, std::move(decoded));
        }
        // A raw line break is left for the next token.
        if (isLineBreak(c)) return Token::borrowing(TokenKind::Error, start, kUnterminated);
        if (c != '\\' || pos_ + 1 == text_.size()) {
            ++pos_;
            continue;
        }
        decoded.append(text_.substr(runStart, pos_ - runStart));
        ++pos_;
        const char e = peek();
        step();  // an escaped CR LF pair is consumed whole, as one line break
        switch (e) {
            case 'n':
                decoded += '\n';
                break;
            case 'r':
                decoded += '\r';
                break;
            case 't':
                decoded += '\t';
                break;
            case '"':
            case '\\':
                decoded += e;
                break;
            default: {
                std::string message = "invalid escape '\\";
                message += e;
                message += '\'';
                return Token::owning(TokenKind::Error, start, std::move(message));
            }
        }
        escaped = true;
        runStart = pos_;
    }
}

Token Lexer::lexComment(SourcePos start) noexcept {
    ++pos_;  // '#'
    if (!atEnd() && peek() == ' ') ++pos_;
    const std::size_t begin = pos_;
    while (!atEnd() && !isLineBreak(peek())) ++pos_;
    return Token::borrowing(TokenKind::Comment, start, text_.substr(begin, pos_ - begin));
}

Token Lexer::lexWord(SourcePos start) noexcept {
    const std::size_t begin = pos_;
    while (!atEnd() && isWordByte(peek())) ++pos_;
    const std::string_view word = text_.substr(begin, pos_ - begin);
    return Token::borrowing(word == "key" ? TokenKind::KeyKeyword : TokenKind::Identifier, start, word);
}

}  // namespace vesk
