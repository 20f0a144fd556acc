#include "comment_warnings.h"

#include <vector>

#include "diagnostics.h"

namespace vesk_tool {

namespace {

// The tokens of a text that decide where its comments go. Quoted strings
// never span lines in a text that parses, so a line-by-line view suffices.
struct Token {
    enum Kind { Word, Open, Close, Comment } kind;
    char bracket = 0;       // '{' or '[' for Open
    unsigned line = 0;
    bool startsLine = false;
    bool emptyComment = false;
    bool keyword = false;   // the bare word `key`
};

std::vector<Token> scan(std::string_view text) {
    std::vector<Token> tokens;
    unsigned line = 1;
    bool lineStart = true;
    std::size_t i = 0;
    const auto push = [&](Token t) {
        t.line = line;
        t.startsLine = lineStart;
        lineStart = false;
        tokens.push_back(t);
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            ++line;
            lineStart = true;
        } else if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
            Token t{Token::Comment};
            const std::string_view body = text.substr(i + 1, end - i - 1);
            t.emptyComment = body.empty() || body == " ";
            push(t);
            i = end;
        } else if (c == '{' || c == '[') {
            push(Token{Token::Open, c});
            ++i;
        } else if (c == '}' || c == ']') {
            push(Token{Token::Close, c});
            ++i;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n' && text[i] != '\r'; ++i) {
                if (text[i] == '\\') ++i;
            }
            ++i;
            push(Token{Token::Word});
        } else {
            const std::size_t start = i;
            while (i < text.size() && std::string_view(" \t\n\r{}[]#\"").find(text[i]) == std::string_view::npos) ++i;
            Token t{Token::Word};
            t.keyword = text.substr(start, i - start) == "key";
            push(t);
        }
    }
    return tokens;
}

// What an open bracket holds, known from its first line of content.
enum class Holds { Block, Unknown, List, Table, KeyedTable };

// The kind of a list from the tokens of its first content line, at `i`. A
// comment there counts as one more header name, as the reader takes it.
Holds listKind(const std::vector<Token>& tokens, std::size_t i) {
    if (tokens[i].kind == Token::Word && tokens[i].keyword) return Holds::KeyedTable;
    std::size_t words = 0;
    for (std::size_t k = i; k < tokens.size() && tokens[k].line == tokens[i].line && tokens[k].kind != Token::Close; ++k) {
        ++words;
    }
    return words >= 2 ? Holds::Table : Holds::List;
}

}  // namespace

void warnAboutComments(const Source& source) {
    const std::string_view text = source.text;
    if (hasByteOrderMark(text)) {
        reportWarning(source.name, 1, "the file starts with a UTF-8 byte-order mark, which is read as part of the first key");
    }
    const std::vector<Token> tokens = scan(text);
    // Whether any entry, item or row begins after token i: a comment carried
    // past a closing bracket goes to the next one, and is lost without one.
    std::vector<bool> valueAfter(tokens.size() + 1, false);
    for (std::size_t i = tokens.size(); i-- > 0;) {
        valueAfter[i] = valueAfter[i + 1] || (tokens[i].kind == Token::Word && tokens[i].startsLine);
    }
    std::vector<Holds> open;
    std::vector<unsigned> headerLine;  // for tables: the line of their header
    bool runStarted = false;           // a comment run has collected text
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Open) {
            open.push_back(t.bracket == '{' ? Holds::Block : Holds::Unknown);
            headerLine.push_back(0);
            continue;
        }
        if (t.kind == Token::Close) {
            if (!open.empty()) open.pop_back(), headerLine.pop_back();
            continue;
        }
        if (t.kind == Token::Word) {
            if (t.startsLine) runStarted = false;
            if (!open.empty() && open.back() == Holds::Unknown && t.startsLine) {
                open.back() = listKind(tokens, i);
                headerLine.back() = t.line;
            }
            continue;
        }
        const Token* before = i > 0 && tokens[i - 1].line == t.line ? &tokens[i - 1] : nullptr;
        const Holds holds = open.empty() ? Holds::Block : open.back();
        const char* warning = nullptr;
        if (before && before->kind == Token::Open) {
            warning = "a comment on the line of an opening brace or bracket is dropped";
        } else if (before && holds == Holds::Table) {
            warning = "'#' at the end of a table line is read as one more cell, not as a comment";
        } else if (before && holds == Holds::KeyedTable && t.line != headerLine.back()) {
            warning = "'#' at the end of a table line is read as one more cell, not as a comment";
        } else if (before) {
            warning = valueAfter[i] ? "a comment at the end of a line moves above the next entry"
                                    : "a comment after the last entry of the document is dropped";
        } else if (t.emptyComment && !runStarted) {
            warning = "an empty comment line at the start of a comment is dropped";
        } else {
            std::size_t next = i + 1;
            while (next < tokens.size() && tokens[next].kind == Token::Comment) ++next;
            if (next == tokens.size()) {
                warning = "a comment after the last entry of the document is dropped";
            } else if (tokens[next].kind == Token::Close && holds == Holds::Unknown) {
                warning = "a comment in an empty list is dropped";
            } else if (tokens[next].kind == Token::Close) {
                warning = valueAfter[next] ? "a comment after the last entry of a block or list moves below it, above the next entry"
                                           : "a comment after the last entry of the document is dropped";
            }
        }
        if (!before && !t.emptyComment) runStarted = true;
        if (warning) reportWarning(source.name, t.line, warning);
    }
}

}  // namespace vesk_tool
