#include "lsp/selection.h"

#include <algorithm>
#include <vector>

#include "lsp/json_text.h"
#include "text/store_reader.h"

namespace vesk_tool::lsp {

namespace {

// The reader's token holding `offset`, when it lies on one line: a comment
// from the map, else what the lexer reads there. Empty, at `offset`, when
// there is none (blanks, a line break).
vesk::Span tokenAt(const OpenDocument& document, const std::vector<OutlineNode>& nodes, std::uint64_t offset) {
    const auto& comments = document.map().comments();
    const auto after = std::upper_bound(comments.begin(), comments.end(), offset,
                                        [](std::uint64_t at, const vesk::CommentLine& c) { return at < c.begin; });
    if (after != comments.begin() && holds(std::prev(after)->begin, std::prev(after)->end, offset)) {
        return {std::prev(after)->begin, std::prev(after)->end};
    }
    // A key, a string or a cell: the node's own token, which the lexer
    // would have to be started at its first byte to read.
    for (const OutlineNode& node : nodes) {
        const bool keyed = node.key != node.value;
        if (keyed && holds(node.key.begin, node.key.end, offset)) return node.key;
        const bool token = node.kind == OutlineKind::String || node.kind == OutlineKind::Cell ||
                           node.kind == OutlineKind::Column;
        if (token && holds(node.value.begin, node.value.end, offset)) return node.value;
    }
    const LineIndex& lines = document.lines();
    const std::uint32_t line = lines.lineOf(offset);
    const vesk::Span token = vesk::TokenLexer(document.text()).tokenAt(offset);
    if (token.begin != offset || token.end > lines.lineStart(line) + lines.line(line).size()) return {offset, offset};
    return token;
}

}  // namespace

std::string selectionRange(const OpenDocument& document, std::uint64_t offset) {
    const std::vector<OutlineNode>& nodes = document.outline();
    offset = std::min<std::uint64_t>(offset, document.text().size());
    std::vector<vesk::Span> chain{tokenAt(document, nodes, offset)};
    // Each step is kept only when it holds the one before and is larger:
    // a comment's own line is no part of its entry's key and value.
    const auto add = [&](vesk::Span s) {
        const vesk::Span& last = chain.back();
        if (s.begin <= last.begin && last.end <= s.end && s != last) chain.push_back(s);
    };
    std::uint32_t at = innermost(nodes, [&](const OutlineNode& n) { return holds(n.entry.begin, n.end(), offset); });
    for (; at != kNoParent; at = nodes[at].parent) {
        const OutlineNode& node = nodes[at];
        add(node.value);
        add({node.start(), node.end()});
        add(node.entry);
        if (node.parent != kNoParent) add(nodes[node.parent].value);
    }
    add({0, document.text().size()});
    // Innermost first, each with the next as its parent.
    std::string out;
    for (const vesk::Span& s : chain) {
        out += "{\"range\":";
        appendRange(out, document.lines(), s.begin, s.end);
        out += ",\"parent\":";
    }
    out.resize(out.size() - std::string_view(",\"parent\":").size());
    out.append(chain.size(), '}');
    return out;
}

}  // namespace vesk_tool::lsp
