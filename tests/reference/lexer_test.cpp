// The lexer: token kinds, texts and positions, byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "reference/lexer.h"

using namespace vesk;

namespace {

// Runs short texts through the lexer and compares whole token streams, positions included, with
// expected strings. lexAll calls Lexer::next until EndOfFile and writes the tokens out in a
// compact form, with shortName supplying the kind; kCases pairs texts with such streams, so a new
// case is one more row. What that form cannot show, such as an embedded NUL, a repeated EndOfFile
// or taking the text out of a token, has a test of its own.
std::string shortName(TokenKind kind) {
    switch (kind) {
        case TokenKind::Identifier: return "id";
        case TokenKind::String: return "str";
        case TokenKind::KeyKeyword: return "key";
        case TokenKind::Comment: return "com";
        case TokenKind::Newline: return "nl";
        case TokenKind::EndOfFile: return "eof";
        case TokenKind::Error: return "err";
        // tokenKindName gives a bracket as one character between single quotes, so index 1 is the
        // bracket itself.
        default: return std::string(tokenKindName(kind)).substr(1, 1);  // the bracket
    }
}

// Every token up to and including the first EndOfFile, as
// "kind(text)@line:column+offset" joined by spaces; the text is shown for
// the kinds that carry one. Also checks that lineStart agrees with column.
std::string lexAll(const std::string& text) {
    Lexer lexer(text);
    std::string out;
    for (;;) {
        const Token t = lexer.next();
        // Columns count bytes from 1, hence the minus one. In "a\r\nb" the b has lineStart 3,
        // column 1 and offset 3.
        EXPECT_EQ(t.pos.lineStart + static_cast<std::uint64_t>(t.pos.column - 1), t.pos.offset);
        if (!out.empty()) out += ' ';
        out += shortName(t.kind);
        const bool hasText = t.kind == TokenKind::Identifier || t.kind == TokenKind::String ||
                             t.kind == TokenKind::KeyKeyword || t.kind == TokenKind::Comment ||
                             t.kind == TokenKind::Error;
        if (hasText) out += "(" + std::string(t.text()) + ")";
        out += "@" + std::to_string(t.pos.line) + ":" + std::to_string(t.pos.column) + "+" +
               std::to_string(t.pos.offset);
        // The only way out of the loop, taken after the EndOfFile token has been written.
        if (t.kind == TokenKind::EndOfFile) return out;
    }
}

struct Case {
    const char* name;
    std::string text;
    const char* tokens;
};

// An error consumes what was read so far, and lexing resumes right behind it. In the invalid
// escape case the quote, a, backslash and q take offsets 0 to 3, so b at 4 becomes a word, and the
// closing quote at 5 opens a new string that runs unterminated to the end. The byte order mark
// literals are split before the a because a hex escape would otherwise take it in as another
// digit.
const Case kCases[] = {
    {"empty", "", "eof@1:1+0"},
    {"crlf is one break", "a\r\nb", "id(a)@1:1+0 nl@1:2+1 id(b)@2:1+3 eof@2:2+4"},
    {"lone cr is a break", "a\rb", "id(a)@1:1+0 nl@1:2+1 id(b)@2:1+2 eof@2:2+3"},
    {"lf cr is two breaks", "a\n\rb", "id(a)@1:1+0 nl@1:2+1 id(b)@3:1+3 eof@3:2+4"},
    {"break run is one token", "\n\n\nw", "nl@1:1+0 id(w)@4:1+3 eof@4:2+4"},
    {"crlf run", "\r\n\r\nw", "nl@1:1+0 id(w)@3:1+4 eof@3:2+5"},
    {"blank splits the run", "\n \n", "nl@1:1+0 nl@2:2+2 eof@3:1+3"},
    {"tab is one column", "\tw", "id(w)@1:2+1 eof@1:3+2"},
    {"key keyword", "key \"key\" keys Key", "key(key)@1:1+0 str(key)@1:5+4 id(keys)@1:11+10 id(Key)@1:16+15 eof@1:19+18"},
    {"comments", "# word\n#  two\n#",
     "com(word)@1:1+0 nl@1:7+6 com( two)@2:1+7 nl@2:7+13 com()@3:1+14 eof@3:2+15"},
    {"comment stops before cr", "#c\r\nx", "com(c)@1:1+0 nl@1:3+2 id(x)@2:1+4 eof@2:2+5"},
    {"comment keeps delimiters", "#a{b\"c", "com(a{b\"c)@1:1+0 eof@1:7+6"},
    {"escapes", "\"\\n\\r\\t\\\"\\\\\" x", "str(\n\r\t\"\\)@1:1+0 id(x)@1:14+13 eof@1:15+14"},
    {"escape mid-string", "\"a\\tb\"", "str(a\tb)@1:1+0 eof@1:7+6"},
    {"invalid escape then resumes", "\"a\\qb\" x",
     "err(invalid escape '\\q')@1:1+0 id(b)@1:5+4 err(unterminated string)@1:6+5 eof@1:9+8"},
    {"escaped crlf is one break", "\"a\\\r\nb c",
     "err(invalid escape '\\\r')@1:1+0 id(b)@2:1+5 id(c)@2:3+7 eof@2:4+8"},
    {"escaped lf", "\"\\\nx", "err(invalid escape '\\\n')@1:1+0 id(x)@2:1+3 eof@2:2+4"},
    {"unterminated at end", "a \"abc", "id(a)@1:1+0 err(unterminated string)@1:3+2 eof@1:7+6"},
    {"unterminated at break", "\"abc\nx", "err(unterminated string)@1:1+0 nl@1:5+4 id(x)@2:1+5 eof@2:2+6"},
    {"unterminated at cr", "\"abc\r\nx", "err(unterminated string)@1:1+0 nl@1:5+4 id(x)@2:1+6 eof@2:2+7"},
    {"backslash last", "\"ab\\", "err(unterminated string)@1:1+0 eof@1:5+4"},
    {"empty string", "\"\"", "str()@1:1+0 eof@1:3+2"},
    {"high bytes in word", "h\xC3\xA9llo w", "id(h\xC3\xA9llo)@1:1+0 id(w)@1:8+7 eof@1:9+8"},
    {"bom is not skipped", "\xEF\xBB\xBF" "a b", "id(\xEF\xBB\xBF" "a)@1:1+0 id(b)@1:6+5 eof@1:7+6"},
    {"vertical tab token", "\va", "err(\v)@1:1+0 id(a)@1:2+1 eof@1:3+2"},
    {"form feed ends word", "a\fb", "id(a)@1:1+0 err(\f)@1:2+1 id(b)@1:3+2 eof@1:4+3"},
    {"no blanks needed", "a\"b\"c#d{e", "id(a)@1:1+0 str(b)@1:2+1 id(c)@1:5+4 com(d{e)@1:6+5 eof@1:10+9"},
    {"brackets", "a{b}[c]", "id(a)@1:1+0 {@1:2+1 id(b)@1:3+2 }@1:4+3 [@1:5+4 id(c)@1:6+5 ]@1:7+6 eof@1:8+7"},
    {"digits are words", "12 -3.5", "id(12)@1:1+0 id(-3.5)@1:4+3 eof@1:8+7"},
};

}  // namespace

TEST(Lexer, Tokens) {
    for (const Case& c : kCases) {
        EXPECT_EQ(lexAll(c.text), c.tokens) << c.name;
    }
}

TEST(Lexer, NulIsAWordByte) {
    // The length is passed because the constructor without it would stop at the NUL. The five
    // bytes are a, NUL, b, a blank and c.
    const std::string text("a\0b c", 5);
    Lexer lexer(text);
    const Token word = lexer.next();
    EXPECT_EQ(word.kind, TokenKind::Identifier);
    EXPECT_EQ(word.text(), std::string_view("a\0b", 3));
    EXPECT_EQ(lexer.next().text(), "c");
}

TEST(Lexer, EndOfFileRepeats) {
    Lexer lexer("a\n");
    lexer.next();
    lexer.next();
    for (int i = 0; i < 3; ++i) {
        const Token t = lexer.next();
        EXPECT_EQ(t.kind, TokenKind::EndOfFile);
        EXPECT_EQ(t.pos.line, 2u);
        EXPECT_EQ(t.pos.column, 1);
        EXPECT_EQ(t.pos.offset, 2u);
    }
}

TEST(Lexer, TakeTextOfDecodedAndBorrowedTokens) {
    Lexer lexer("\"a\\nb\" word");
    Token decoded = lexer.next();
    Token moved = std::move(decoded);  // the decoded text survives a move
    // A decoded text this short usually sits inside the string object itself, so a view kept from
    // before the move would still point into the old token.
    EXPECT_EQ(moved.text(), "a\nb");
    EXPECT_EQ(moved.takeText(), "a\nb");
    // This text has no escapes and is only a view into the source, yet takeText must hand it out
    // just as it does a decoded one.
    Token word = lexer.next();
    EXPECT_EQ(word.takeText(), "word");
}

TEST(Lexer, KindNames) {
    // Literal tokens are named by their spelling in single quotes, the others by a description.
    // shortName above relies on the quotes around the brackets.
    const std::pair<TokenKind, const char*> names[] = {
        {TokenKind::Identifier, "identifier"}, {TokenKind::String, "string"},   {TokenKind::KeyKeyword, "'key'"},
        {TokenKind::Comment, "comment"},       {TokenKind::LeftBrace, "'{'"},   {TokenKind::RightBrace, "'}'"},
        {TokenKind::LeftBracket, "'['"},       {TokenKind::RightBracket, "']'"}, {TokenKind::Newline, "newline"},
        {TokenKind::EndOfFile, "end of file"}, {TokenKind::Error, "error"},
    };
    for (const auto& [kind, name] : names) EXPECT_EQ(tokenKindName(kind), name);
}
