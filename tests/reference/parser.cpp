/*
 * Builds the tree of blocks, lists, strings and tables from a text with one token of lookahead,
 * `current_`. The loop of parseDocument works on the innermost frame of `open_`: parseValue either
 * hands a finished value to place or pushes a new frame, and closeInnermost pops a frame and
 * places its value in the parent. Comments gather in `pendingComment_` through skipTrivia until
 * the next value takes them, so when they are taken decides whom they belong to. An error leaves
 * as a ParseError and ends the parse.
 */
#include "reference/parser.h"

#include <memory>
#include <utility>

namespace vesk {

namespace {

std::string gotName(std::string_view prefix, TokenKind got) {
    std::string message(prefix);
    message += tokenKindName(got);
    return message;
}

}  // namespace

// The lexer must read the member `text_`, since the parameter is already moved from. This relies
// on the members being declared in the order text, name, lexer, current token.
Parser::Parser(std::string text, std::string fileName)
    : text_(std::move(text)), fileName_(std::move(fileName)), lexer_(text_), current_(lexer_.next()) {}

void Parser::raiseAt(ParseErrorCode code, std::string message, SourcePos pos) const {
    throw ParseError(code, pos, std::move(message), fileName_, std::string(sourceLineAt(text_, pos.lineStart)));
}

// An Error token carries its message as its text, and the error code is picked by words in it.
// "unterminated" is tested first and wins if both words occur.
void Parser::raiseErrorToken(const Token& token) const {
    const std::string_view text = token.text();
    ParseErrorCode code = ParseErrorCode::UnexpectedToken;
    if (text.find("unterminated") != std::string_view::npos) {
        code = ParseErrorCode::UnterminatedString;
    } else if (text.find("escape") != std::string_view::npos) {
        code = ParseErrorCode::InvalidEscape;
    }
    raiseAt(code, std::string(text), token.pos);
}

std::string Parser::takePendingComment() noexcept {
    std::string comment = std::move(pendingComment_);
    // A moved-from string has no specified content; skipTrivia relies on it being empty.
    pendingComment_.clear();
    return comment;
}

Token Parser::advance() {
    // A bad token is raised when it is consumed, not when it becomes the lookahead.
    if (current_.kind == TokenKind::Error) raiseErrorToken(current_);
    Token taken = std::move(current_);
    current_ = lexer_.next();
    return taken;
}

// Running out of text has its own code: for "a {" parseDocument expects '}' at the end and
// UnexpectedEOF is raised.
Token Parser::expect(TokenKind kind) {
    if (current_.kind == kind) return advance();
    std::string message = "expected ";
    message += tokenKindName(kind);
    message += ", got ";
    message += tokenKindName(current_.kind);
    raiseAt(current_.kind == TokenKind::EndOfFile ? ParseErrorCode::UnexpectedEOF : ParseErrorCode::UnexpectedToken,
            std::move(message), current_.pos);
}

// Adds to what is already pending, so in "a 1 # c\n# d\nb 2" both comments reach b as "c\nd".
void Parser::skipTrivia() {
    for (;;) {
        if (current_.kind == TokenKind::Comment) {
            // An empty first line adds nothing, so no line feed leads the text.
            if (!pendingComment_.empty()) pendingComment_ += '\n';
            pendingComment_ += current_.text();
        } else if (current_.kind != TokenKind::Newline) {
            return;
        }
        advance();
    }
}

// Called right after an opening bracket. A closing bracket may share its line, as in "a {}", but
// "a { b 1 }" raises ContentAfterBrace.
void Parser::checkLineEnd() {
    // A comment on the line of an opening bracket belongs to nothing.
    if (current_.kind == TokenKind::Comment) advance();
    switch (current_.kind) {
        case TokenKind::RightBracket:
        case TokenKind::RightBrace:
        case TokenKind::Newline:
        case TokenKind::EndOfFile:
            skipTrivia();
            return;
        default:
            raiseAt(ParseErrorCode::ContentAfterBrace, "unexpected content \xE2\x80\x94 must be on new line",
                    current_.pos);
    }
}

Token Parser::parseKey() {
    // The bare word `key` is a token kind of its own and is refused here; quoted, it is a String
    // and passes.
    if (current_.kind == TokenKind::Identifier || current_.kind == TokenKind::String) return advance();
    raiseAt(ParseErrorCode::UnexpectedToken, gotName("expected key (identifier or string), got ", current_.kind),
            current_.pos);
}

void Parser::parseEntry() {
    Token key = parseKey();
    // Kept so that insertEntry can report a duplicate at its key, not at its value.
    const SourcePos pos = key.pos;
    parseValue(EntryKey{key.takeText(), pos});
}

// A scalar or tabular value is placed at once; a block or list is opened and
// finished by the loop of parseDocument.
void Parser::parseValue(EntryKey entry) {
    // Taken before anything else is read, because the first lines inside a bracket may add
    // comments that belong to the first child.
    std::string comment = takePendingComment();
    switch (current_.kind) {
        case TokenKind::Error:
            raiseErrorToken(current_);
        case TokenKind::Identifier:
        case TokenKind::String:
        case TokenKind::KeyKeyword: {
            auto value = std::make_unique<VeskValue>(advance().takeText());
            value->comment = std::move(comment);
            place(std::move(value), std::move(entry));
            return;
        }
        case TokenKind::LeftBracket:
            parseBracketed(std::move(comment), std::move(entry));
            return;
        case TokenKind::LeftBrace:
            parseBlock(std::move(comment), std::move(entry));
            return;
        // Newlines and comments end up here too, so a value has to start on the line of its key:
        // "a\n1" is an error.
        default:
            raiseAt(ParseErrorCode::UnexpectedToken,
                    gotName("expected value (string, identifier, block, or array), got ", current_.kind),
                    current_.pos);
    }
}

void Parser::insertEntry(Block& block, EntryKey entry, ValuePtr value) {
    if (block.contains(entry.key)) {
        raiseAt(ParseErrorCode::DuplicateKey, "duplicate key '" + entry.key + "'", entry.pos);
    }
    block.insertNew(std::move(entry.key), std::move(value));
}

void Parser::place(ValuePtr value, EntryKey entry) {
    // `open_` must not be empty. Its frames hold an Array or a Block, so what is not a list is a
    // block.
    VeskValue& container = *open_.back().value;
    if (Array* list = std::get_if<Array>(&container.value)) {
        list->items.push_back(std::move(value));
    } else {
        insertEntry(std::get<Block>(container.value), std::move(entry), std::move(value));
    }
    // Leaves `current_` on a token that means something to the next pass of the loop.
    skipTrivia();
}

void Parser::closeInnermost() {
    // The frame has to be off the stack before place runs, or the value would be put into itself
    // instead of its parent. The root frame never gets here.
    OpenContainer done = std::move(open_.back());
    open_.pop_back();
    place(std::move(done.value), std::move(done.entry));
}

void Parser::parseBlock(std::string comment, EntryKey entry) {
    expect(TokenKind::LeftBrace);
    checkLineEnd();
    auto value = std::make_unique<VeskValue>(Block{});
    value->comment = std::move(comment);
    open_.push_back(OpenContainer{std::move(value), std::move(entry)});
}

// '[' opens a list, a table or a keyed table, told apart by what follows on the next non-empty
// line. Tables are placed complete; a list stays open for the loop.
void Parser::parseBracketed(std::string comment, EntryKey entry) {
    expect(TokenKind::LeftBracket);
    checkLineEnd();
    Array list;
    switch (current_.kind) {
        case TokenKind::KeyKeyword: {
            auto value = std::make_unique<VeskValue>(parseKeyedTable(takePendingComment()));
            value->comment = std::move(comment);
            place(std::move(value), std::move(entry));
            return;
        }
        // The pending comment is left alone, so parseValue gives it to this first item.
        case TokenKind::LeftBrace:
        case TokenKind::LeftBracket:
            break;
        default: {
            // The first line decides: two or more tokens are a table header,
            // one token is the list's first item, none an empty list (the
            // comment before it is then dropped).
            std::string firstComment = takePendingComment();
            std::vector<Token> first;
            readRow(first);
            // The first line's comment is already taken, so comments skipped here go to what
            // follows: in "[\n # c1\n a\n # c2\n b\n]" c2 belongs to b.
            skipTrivia();
            if (first.size() >= 2) {
                auto value = std::make_unique<VeskValue>(parseTable(std::move(first), std::move(firstComment)));
                value->comment = std::move(comment);
                place(std::move(value), std::move(entry));
                return;
            }
            // Only the first line is counted. In "[\n a\n b c\n]" the loop later reads b and c as
            // two more items.
            if (first.size() == 1) {
                auto item = std::make_unique<VeskValue>(first.front().takeText());
                item->comment = std::move(firstComment);
                list.items.push_back(std::move(item));
            }
        }
    }
    auto value = std::make_unique<VeskValue>(std::move(list));
    value->comment = std::move(comment);
    open_.push_back(OpenContainer{std::move(value), std::move(entry)});
}

// Stops in front of the line's end or closing bracket without consuming it, so "1 2 ]" yields two
// cells and the caller still sees ']'.
void Parser::readRow(std::vector<Token>& row) {
    row.clear();
    for (;;) {
        switch (current_.kind) {
            case TokenKind::RightBrace:
            case TokenKind::RightBracket:
            case TokenKind::Newline:
            case TokenKind::EndOfFile:
                return;
            case TokenKind::LeftBrace:
            case TokenKind::LeftBracket:
                // This also covers a list's first line: "[\n a {" fails, while '{' on the line
                // after a is an item.
                raiseAt(ParseErrorCode::NestedBlock, "nested blocks not allowed in tabular context", current_.pos);
            default:
                // A comment on a row line is one more cell; an Error token
                // raises in advance.
                row.push_back(advance());
        }
    }
}

Block Parser::parseDocument() {
    open_.clear();
    open_.push_back(OpenContainer{std::make_unique<VeskValue>(Block{}), EntryKey{}});
    // Each pass starts with `current_` on neither a newline nor a comment; place and the opening
    // of a container restore this.
    skipTrivia();
    // One step of the innermost open container per pass: close it at its
    // closing bracket (or report the end of the text there), else parse one
    // entry or list item, which may open a new innermost container.
    for (;;) {
        const TokenKind kind = current_.kind;
        const bool atEnd = kind == TokenKind::EndOfFile;
        if (open_.back().value->kind() == VeskValue::ArrayKind) {
            if (kind == TokenKind::RightBracket || atEnd) {
                // At the end of the text this raises UnexpectedEOF; otherwise it consumes the
                // bracket.
                expect(TokenKind::RightBracket);
                closeInnermost();
            } else {
                parseValue(EntryKey{});
            }
        } else if (open_.size() == 1) {
            // The document has no closing bracket; a stray '}' or 'key' is
            // reported by parseKey with its display name.
            if (atEnd) break;
            parseEntry();
        } else if (kind == TokenKind::KeyKeyword) {
            raiseAt(ParseErrorCode::KeyInBlock,
                    "'key' header not allowed inside block \xE2\x80\x94 use [] for tables", current_.pos);
        } else if (kind == TokenKind::RightBrace || atEnd) {
            expect(TokenKind::RightBrace);
            closeInnermost();
        } else {
            parseEntry();
        }
    }
    // Comments still pending at the end of the document belong to nothing.
    pendingComment_.clear();
    // Only the root frame is left here. Its block is moved out before the stack is cleared.
    Block root = std::move(open_.front().value->asBlock());
    open_.clear();
    return root;
}

}  // namespace vesk
