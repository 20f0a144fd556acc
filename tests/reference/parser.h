// Parser: builds the root Block of a document from its text, or throws the
// first ParseError.
#pragma once

#include <string>
#include <vector>

#include "reference/value.h"
#include "reference/lexer.h"
#include "text/parse_error.h"
#include "reference/token.h"

namespace vesk {

// One parse: takes over the text and the source name, pulls tokens from its
// Lexer one at a time and decides on the current token's kind alone.
//
// Blocks and lists nest without limit, so they are not parsed by recursion:
// each open one is a frame on a heap stack (`open_`), and parseDocument's
// loop runs one step of the innermost frame at a time. Tables cannot hold
// nested containers and are parsed in one go.
class Parser {
public:
    Parser(std::string text, std::string fileName);
    // Tokens borrow from `text_`, which must not move.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The root block; throws ParseError. Called once per Parser.
    Block parseDocument();

private:
    // The key of the entry a value belongs to; unused for list items.
    struct EntryKey {
        std::string key;
        SourcePos pos;
    };
    // A block or list whose closing bracket has not been reached yet. Its
    // value already carries the comment taken before it; `entry` is where it
    // goes once closed, so a duplicate key is only reported after the whole
    // value has parsed.
    struct OpenContainer {
        ValuePtr value;
        EntryKey entry;
    };

    Token advance();
    Token expect(TokenKind kind);
    void skipTrivia();
    void checkLineEnd();
    Token parseKey();
    void parseEntry();
    void parseValue(EntryKey entry);
    void insertEntry(Block& block, EntryKey entry, ValuePtr value);
    void parseBlock(std::string comment, EntryKey entry);
    void parseBracketed(std::string comment, EntryKey entry);
    void readRow(std::vector<Token>& row);

    // Tabular forms (table_parser.cpp).
    Table parseTable(std::vector<Token> header, std::string headerComment);
    KeyedTable parseKeyedTable(std::string headerComment);
    void checkHeader(const std::vector<Token>& header) const;
    // Reads the next row line and the comment before it; false when the rows
    // end: at ']', at the end of the text, or at a '}' that leaves the line
    // empty (the closing-bracket check then reports it).
    bool nextRow(std::vector<Token>& cells, std::string& comment);

    // Puts a finished value into the innermost open container, then skips
    // the trivia after it.
    void place(ValuePtr value, EntryKey entry);
    void closeInnermost();
    std::string takePendingComment() noexcept;

    [[noreturn]] void raiseAt(ParseErrorCode code, std::string message, SourcePos pos) const;
    [[noreturn]] void raiseErrorToken(const Token& token) const;

    std::string text_;
    std::string fileName_;
    Lexer lexer_;
    Token current_;
    std::string pendingComment_;
    std::vector<OpenContainer> open_;  // open_[0] is the document's root block
};

}  // namespace vesk
