/*
 * Turns the outline and comment lines of a document into the flat number list that editors colour
 * by. addNodeTokens collects spans from the outline, semanticTokens adds the comments, sorts them
 * all by position, drops those outside the asked range and writes each as a difference from the
 * one before. The type numbers have meaning only together with the legend.
 */
#include "lsp/semantic_tokens.h"

#include <algorithm>
#include <vector>

namespace vesk_tool::lsp {

namespace {

// Each value is an index into tokenTypes in semanticTokensLegend, so both lists must keep the same
// order: kComment is 2, as "comment" is there.
enum TokenType : std::uint32_t { kProperty, kString, kComment, kType, kKeyword, kEnumMember };

struct Token {
    vesk::Span span;
    TokenType type;
};

// The tokens of the outline: keys, values, names, row keys and cells.
void addNodeTokens(const std::vector<OutlineNode>& nodes, const vesk::SourceMap& map, std::vector<Token>& out) {
    for (const OutlineNode& node : nodes) {
        const OutlineKind parent = node.parent == kNoParent ? OutlineKind::Block : nodes[node.parent].kind;
        switch (node.kind) {
            // `continue` skips the key handling below the switch; `break` goes on to it, so a
            // keyed table still gets its own key coloured.
            case OutlineKind::Column: out.push_back({node.value, kType}); continue;
            case OutlineKind::Cell: out.push_back({node.value, kString}); continue;
            case OutlineKind::Row:
                if (parent == OutlineKind::KeyedTable) out.push_back({node.key, kEnumMember});
                continue;
            case OutlineKind::KeyedTable: out.push_back({map.cells(node.node).front(), kKeyword}); break;
            default: break;
        }
        if (parent == OutlineKind::Block) out.push_back({node.key, kProperty});
        if (node.kind == OutlineKind::String) out.push_back({node.value, kString});
    }
}

}  // namespace

nlohmann::json semanticTokensLegend() {
    return {{"tokenTypes", {"property", "string", "comment", "type", "keyword", "enumMember"}},
            {"tokenModifiers", nlohmann::json::array()}};
}

nlohmann::json semanticTokens(const OpenDocument& document, std::uint64_t from, std::uint64_t to) {
    std::vector<Token> tokens;
    addNodeTokens(document.outline(), document.map(), tokens);
    // A comment read as a name or a cell is one, among the nodes' tokens.
    for (const vesk::CommentLine& c : document.map().comments()) {
        if (c.fate != vesk::CommentFate::Cell) tokens.push_back({{c.begin, c.end}, kComment});
    }
    // Nodes and comments were gathered apart, and the unsigned differences below need ascending
    // positions.
    std::sort(tokens.begin(), tokens.end(), [](const Token& a, const Token& b) { return a.span.begin < b.span.begin; });
    std::vector<std::uint32_t> data;
    Position last;
    for (const Token& t : tokens) {
        if (t.span.end <= from || t.span.begin >= to || t.span.size() == 0) continue;
        const Position start = document.lines().positionOf(t.span.begin);
        const std::uint32_t length = document.lines().positionOf(t.span.end).character - start.character;
        const bool sameLine = start.line == last.line;
        // After a token at 2:4, one at 2:10 is written 0, 6 and the next at 3:2 is written 1, 2.
        data.insert(data.end(), {start.line - last.line, sameLine ? start.character - last.character : start.character,
                                 length, t.type, 0});
        last = start;
    }
    return {{"data", std::move(data)}};
}

}  // namespace vesk_tool::lsp
