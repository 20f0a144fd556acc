#include "lsp/outline.h"

#include <algorithm>

#include "lsp/tokens.h"
#include "query.h"

namespace vesk_tool::lsp {

namespace {

// Reads the grammar of a text known to parse, so it checks nothing: each
// container open on the way is a frame, and the loop reads what comes next
// in the innermost one.
class OutlineReader {
public:
    explicit OutlineReader(std::string_view text) : text_(text), scanner_(text) {}

    std::vector<OutlineNode> read() {
        frames_.push_back({kNoParent, OutlineKind::Block, 0, {}});
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            switch (frame.kind) {
                case OutlineKind::Block: readEntry(); break;
                case OutlineKind::List: readItem(); break;
                default: readRow(); break;
            }
        }
        return std::move(nodes_);
    }

private:
    struct Frame {
        std::uint32_t node;  // kNoParent for the document itself
        OutlineKind kind;    // Block, List, Table or KeyedTable
        std::uint64_t count;  // items or rows read
        std::vector<std::string> columns;
    };

    Token nextSkippingTrivia() {
        Token t = scanner_.next();
        while (t.type == TokenType::Newline || t.type == TokenType::Comment) t = scanner_.next();
        return t;
    }

    std::uint32_t depth() const { return static_cast<std::uint32_t>(frames_.size() - 1); }

    std::uint32_t add(OutlineKind kind, std::string name, const Token& nameToken, const Token& value) {
        OutlineNode node{kind, frames_.back().node, depth(), std::move(name), {}, nameToken.start, nameToken.end,
                         nameToken.start, value.end};
        if (isValueToken(value.type)) node.detail = tokenText(text_, value);
        nodes_.push_back(std::move(node));
        return static_cast<std::uint32_t>(nodes_.size() - 1);
    }

    void close(const Token& bracket) {
        const std::uint32_t node = frames_.back().node;
        frames_.pop_back();
        if (node == kNoParent) return;
        nodes_[node].close = bracket.start;
        nodes_[node].end = bracket.end;
    }

    void readEntry() {
        const Token key = nextSkippingTrivia();
        if (key.type == TokenType::End || key.type == TokenType::CloseBrace) {
            close(key);
            return;
        }
        readValue(tokenText(text_, key), key, scanner_.next());
    }

    void readItem() {
        const Token item = nextSkippingTrivia();
        if (item.type == TokenType::CloseBracket || item.type == TokenType::End) {
            close(item);
            return;
        }
        readValue(std::to_string(frames_.back().count++), item, item);
    }

    // The value `value` named `name`: a string, or a container whose frame
    // is pushed.
    void readValue(std::string name, const Token& nameToken, const Token& value) {
        if (value.type == TokenType::OpenBrace) {
            const std::uint32_t node = add(OutlineKind::Block, std::move(name), nameToken, value);
            nodes_[node].open = value.start;
            frames_.push_back({node, OutlineKind::Block, 0, {}});
        } else if (value.type == TokenType::OpenBracket) {
            readBracketed(add(OutlineKind::List, std::move(name), nameToken, value), value);
        } else {
            add(OutlineKind::String, std::move(name), nameToken, value);
        }
    }

    // After `[`: a list, a table or a keyed table, told apart by what comes
    // first, as the reader tells them.
    void readBracketed(std::uint32_t node, const Token& open) {
        nodes_[node].open = open.start;
        Token first = scanner_.peek();
        while (first.type == TokenType::Newline || first.type == TokenType::Comment) {
            scanner_.next();
            first = scanner_.peek();
        }
        if (first.type == TokenType::KeyWord) {
            scanner_.next();
            nodes_[node].kind = OutlineKind::KeyedTable;
            frames_.push_back({node, OutlineKind::KeyedTable, 0, {}});
            for (Token t = scanner_.peek(); t.type == TokenType::Word || t.type == TokenType::Quoted; t = scanner_.peek()) {
                addColumn(scanner_.next());
            }
            return;
        }
        if (first.type == TokenType::OpenBrace || first.type == TokenType::OpenBracket) {
            frames_.push_back({node, OutlineKind::List, 0, {}});
            return;
        }
        std::vector<Token> line = readLine();
        if (line.size() >= 2) {
            nodes_[node].kind = OutlineKind::Table;
            frames_.push_back({node, OutlineKind::Table, 0, {}});
            for (const Token& t : line) addColumn(t);
            return;
        }
        frames_.push_back({node, OutlineKind::List, 0, {}});
        if (line.size() == 1) readValue(std::to_string(frames_.back().count++), line[0], line[0]);
    }

    void addColumn(const Token& t) {
        std::string name = tokenText(text_, t);
        frames_.back().columns.push_back(name);
        add(OutlineKind::Column, std::move(name), t, t);
    }

    // The tokens up to the end of the line or a bracket, which is left to
    // be read.
    std::vector<Token> readLine() {
        std::vector<Token> line;
        for (Token t = scanner_.peek(); t.type != TokenType::Newline && t.type != TokenType::End &&
                                        t.type != TokenType::CloseBracket && t.type != TokenType::CloseBrace;
             t = scanner_.peek()) {
            line.push_back(scanner_.next());
        }
        return line;
    }

    void readRow() {
        Token t = scanner_.peek();
        while (t.type == TokenType::Newline || t.type == TokenType::Comment) {
            scanner_.next();
            t = scanner_.peek();
        }
        if (t.type == TokenType::CloseBracket || t.type == TokenType::End) {
            close(scanner_.next());
            return;
        }
        const std::vector<Token> cells = readLine();
        if (cells.empty()) {  // a '}' the reader would have refused
            close(scanner_.next());
            return;
        }
        Frame& frame = frames_.back();
        const bool keyed = frame.kind == OutlineKind::KeyedTable;
        const std::vector<std::string> columns = frame.columns;
        std::string name = keyed ? tokenText(text_, cells[0]) : std::to_string(frame.count);
        ++frame.count;
        const std::uint32_t row = add(OutlineKind::Row, std::move(name), cells.front(), cells.back());
        nodes_[row].detail.clear();
        for (const Token& cell : cells) {
            if (!nodes_[row].detail.empty()) nodes_[row].detail += ' ';
            nodes_[row].detail.append(text_.substr(cell.start, cell.end - cell.start));
        }
        frames_.push_back({row, OutlineKind::Row, 0, {}});
        for (std::size_t i = keyed ? 1 : 0, c = 0; i < cells.size() && c < columns.size(); ++i, ++c) {
            add(OutlineKind::Cell, columns[c], cells[i], cells[i]);
            nodes_.back().detail = tokenText(text_, cells[i]);
        }
        frames_.pop_back();
    }

    std::string_view text_;
    Scanner scanner_;
    std::vector<Frame> frames_;
    std::vector<OutlineNode> nodes_;
};

}  // namespace

std::vector<OutlineNode> outlineOf(std::string_view text) { return OutlineReader(text).read(); }

std::string pathOf(const std::vector<OutlineNode>& nodes, std::uint32_t index) {
    std::vector<std::string> parts;
    for (std::uint32_t at = index; at != kNoParent; at = nodes[at].parent) parts.push_back(nodes[at].name);
    std::reverse(parts.begin(), parts.end());
    return joinPath(parts, parts.size());
}

}  // namespace vesk_tool::lsp
