// Tables and keyed tables: a header line, then one line of cells per row.
#include <string>
#include <unordered_set>
#include <utility>

#include "reference/parser.h"

namespace vesk {

namespace {

std::vector<std::string> namesOf(std::vector<Token>& header) {
    std::vector<std::string> names;
    names.reserve(header.size());
    for (Token& t : header) names.push_back(t.takeText());
    return names;
}

Row buildRow(const std::vector<std::string>& names, std::vector<Token>& cells, std::size_t firstCell,
             std::string comment) {
    Row row;
    row.values.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) row.values.insertNew(names[i], cells[firstCell + i].takeText());
    row.comment = std::move(comment);
    return row;
}

}  // namespace

bool Parser::nextRow(std::vector<Token>& cells, std::string& comment) {
    if (current_.kind == TokenKind::RightBracket || current_.kind == TokenKind::EndOfFile) return false;
    comment = takePendingComment();
    readRow(cells);
    skipTrivia();  // comments that follow belong to the next row
    return !cells.empty();
}

void Parser::checkHeader(const std::vector<Token>& header) const {
    std::unordered_set<std::string_view> seen;
    seen.reserve(header.size());
    for (const Token& name : header) {
        if (!seen.insert(name.text()).second) {
            raiseAt(ParseErrorCode::DuplicateField,
                    "duplicate field '" + std::string(name.text()) + "' in table header", name.pos);
        }
    }
}

// Within a row, errors of its own tokens (NestedBlock, an Error token) come
// first from readRow, then RaggedRow.
//
// A '}' where a row would begin leaves readRow empty without consuming it:
// the rows end there, and the closing-bracket check reports the brace.
Table Parser::parseTable(std::vector<Token> header, std::string headerComment) {
    checkHeader(header);
    const std::vector<std::string> names = namesOf(header);
    Table table(names);
    table.headerComment = std::move(headerComment);
    std::vector<Token> cells;
    std::string comment;
    while (nextRow(cells, comment)) {
        if (cells.size() != names.size()) {
            raiseAt(ParseErrorCode::RaggedRow,
                    "row has " + std::to_string(cells.size()) + " value(s), expected " + std::to_string(names.size()),
                    cells.front().pos);
        }
        table.append(buildRow(names, cells, 0, std::move(comment)));
    }
    expect(TokenKind::RightBracket);
    return table;
}

// As parseTable, with DuplicateKey checked after RaggedRow.
KeyedTable Parser::parseKeyedTable(std::string headerComment) {
    advance();  // the word key
    // Any token but a name ends the header; what is left of the line goes
    // to the rows, and a comment ending the line becomes the first row's.
    std::vector<Token> header;
    while (current_.kind == TokenKind::Identifier || current_.kind == TokenKind::String) header.push_back(advance());
    checkHeader(header);
    skipTrivia();
    const std::vector<std::string> names = namesOf(header);
    KeyedTable table;
    table.headerComment = std::move(headerComment);
    std::vector<Token> cells;
    std::string comment;
    while (nextRow(cells, comment)) {
        const Token& key = cells.front();
        if (cells.size() - 1 != names.size()) {
            raiseAt(ParseErrorCode::RaggedRow,
                    "row '" + std::string(key.text()) + "' has " + std::to_string(cells.size() - 1) +
                        " value(s), expected " + std::to_string(names.size()),
                    key.pos);
        }
        if (table.rows.contains(key.text())) {
            raiseAt(ParseErrorCode::DuplicateKey, "duplicate key '" + std::string(key.text()) + "'", key.pos);
        }
        Row row = buildRow(names, cells, 1, std::move(comment));
        table.rows.insertNew(cells.front().takeText(), std::move(row));
    }
    expect(TokenKind::RightBracket);
    return table;
}

}  // namespace vesk
