/*
 * Cuts vesk text into tokens that are only byte extents, and decodes what a token stands for on
 * request. Each next() skips blanks and starts where the last token ended; peek() does the same
 * and then puts the position back. tokenText works from the extents alone, so it must get the very
 * text the token was scanned from.
 */
#include "lsp/tokens.h"

namespace vesk_tool::lsp {

namespace {

bool isWordByte(char c) {
    switch (c) {
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        case '[': case ']': case '{': case '}': case '"': case '#':
            return false;
        default:
            return true;
    }
}

}  // namespace

Token Scanner::next() {
    const std::size_t n = text_.size();
    while (pos_ < n && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    // At the end of the text the token is empty, and further calls give End again.
    Token token{TokenType::End, pos_, pos_};
    if (pos_ >= n) return token;
    const char c = text_[pos_];
    std::uint64_t i = pos_ + 1;
    switch (c) {
        case '\n': case '\r':
            token.type = TokenType::Newline;
            while (i < n && (text_[i] == '\n' || text_[i] == '\r')) ++i;
            break;
        case '#':
            token.type = TokenType::Comment;
            while (i < n && text_[i] != '\n' && text_[i] != '\r') ++i;
            break;
        case '"':
            token.type = TokenType::Quoted;
            // A string left open stops before the line break, which is then read as the next
            // token.
            while (i < n && text_[i] != '\n' && text_[i] != '\r') {
                if (text_[i] == '"') {
                    ++i;
                    break;
                }
                // An escaped CR LF is one escaped byte to the reader.
                if (text_[i] == '\\' && i + 1 < n) {
                    // Stepping over the escaped byte keeps \" from closing the string, and an
                    // escaped line break keeps the string going on the next line.
                    i += text_[i + 1] == '\r' && i + 2 < n && text_[i + 2] == '\n' ? 3 : 2;
                } else {
                    ++i;
                }
            }
            break;
        case '{': token.type = TokenType::OpenBrace; break;
        case '}': token.type = TokenType::CloseBrace; break;
        case '[': token.type = TokenType::OpenBracket; break;
        case ']': token.type = TokenType::CloseBracket; break;
        case '\v': case '\f': token.type = TokenType::Stray; break;
        default:
            while (i < n && isWordByte(text_[i])) ++i;
            // Only the bare word becomes KeyWord; "key" in quotes stays Quoted.
            token.type = text_.substr(pos_, i - pos_) == "key" ? TokenType::KeyWord : TokenType::Word;
            break;
    }
    token.end = i;
    pos_ = i;
    return token;
}

Token Scanner::peek() {
    const std::uint64_t at = pos_;
    const Token token = next();
    pos_ = at;
    return token;
}

std::string tokenText(std::string_view text, const Token& token) {
    const std::string_view raw = text.substr(token.start, token.end - token.start);
    if (token.type == TokenType::Comment) {
        // Just one space is dropped: two spaces after # leave one in the text, and a lone # gives
        // an empty comment.
        const std::size_t skip = raw.size() > 1 && raw[1] == ' ' ? 2 : 1;
        return std::string(raw.substr(skip));
    }
    if (token.type != TokenType::Quoted) return std::string(raw);
    std::string decoded;
    const std::size_t last = raw.size() > 1 && raw.back() == '"' ? raw.size() - 1 : raw.size();
    for (std::size_t i = 1; i < last; ++i) {
        if (raw[i] != '\\' || i + 1 >= last) {
            decoded += raw[i];
            continue;
        }
        switch (raw[++i]) {
            case 'n': decoded += '\n'; break;
            case 'r': decoded += '\r'; break;
            case 't': decoded += '\t'; break;
            default: decoded += raw[i]; break;
        }
    }
    return decoded;
}

}  // namespace vesk_tool::lsp
