/*
 * Makes one edit for each touched entry whose canonical text differs from what stands there. The
 * range first selects a container, then its touched children, or the table as a whole, and each is
 * judged by itself: a comment at risk puts its path in `kept`, and text that is already canonical
 * yields nothing. All ranges refer to the text before any of the edits is applied.
 */
#include "lsp/range_format.h"

#include <algorithm>

#include "lsp/canonical_value.h"
#include "lsp/diagnostics.h"

namespace vesk_tool::lsp {

namespace {

// Whether every comment line within the node's key and value is one the
// writer writes there: bound to the node or a value below it.
bool keepsItsComments(const OpenDocument& document, std::uint32_t at) {
    const std::vector<OutlineNode>& nodes = document.outline();
    const OutlineNode& node = nodes[at];
    std::vector<vesk_node> inside;
    for (std::uint32_t i = at; i < node.subtreeEnd; ++i) {
        if (nodes[i].node != 0) inside.push_back(nodes[i].node);
    }
    // Outline order need not be handle order, and the binary search below needs the handles
    // sorted.
    std::sort(inside.begin(), inside.end());
    const auto& comments = document.map().comments();
    // Starts at the key, so comment lines above the entry are not tested; the edit does not reach
    // them. The search relies on the comments being in text order.
    auto c = std::lower_bound(comments.begin(), comments.end(), node.start(),
                              [](const vesk::CommentLine& line, std::uint64_t offset) { return line.begin < offset; });
    for (; c != comments.end() && c->begin < node.end(); ++c) {
        if (c->fate == vesk::CommentFate::Dropped || !std::binary_search(inside.begin(), inside.end(), c->node)) {
            return false;
        }
    }
    return true;
}

// The entries to rewrite: those of the innermost container strictly
// holding the range that the range touches; a table itself.
std::vector<std::uint32_t> touched(const std::vector<OutlineNode>& nodes, std::uint64_t from, std::uint64_t to) {
    // Both bounds are strict. For a block at [10, 30), a range from 11 to 20 selects its entries,
    // while one from 10 takes in the opening bracket and selects the container around it.
    const std::uint32_t container = innermost(nodes, [&](const OutlineNode& n) {
        return isContainer(n.kind) && n.value.begin < from && to < n.value.end;
    });
    if (container != kNoParent &&
        (nodes[container].kind == OutlineKind::Table || nodes[container].kind == OutlineKind::KeyedTable)) {
        return {container};
    }
    const Below children = below(nodes, container);
    std::vector<std::uint32_t> entries;
    // Jumping to subtreeEnd skips all descendants, so only direct children are considered.
    for (std::uint32_t i = children.first; i < children.end; i = nodes[i].subtreeEnd) {
        // A range that merely meets an end counts. The entry begins at its own comment lines, so a
        // range within those touches it too.
        if (nodes[i].entry.begin <= to && from <= nodes[i].end()) entries.push_back(i);
    }
    return entries;
}

}  // namespace

nlohmann::json rangeFormatEdits(const OpenDocument& document, std::uint64_t from, std::uint64_t to,
                                const std::string& unit, std::vector<std::string>& kept) {
    nlohmann::json edits = nlohmann::json::array();
    const std::vector<OutlineNode>& nodes = document.outline();
    if (!document.parsed() || tooDeepToIndent(document, unit.size())) return edits;
    // A range that ends before it starts is taken as the single position `from`.
    for (const std::uint32_t at : touched(nodes, from, std::max(from, to))) {
        const OutlineNode& node = nodes[at];
        if (!keepsItsComments(document, at)) {
            kept.push_back(pathOf(nodes, at));
            continue;
        }
        const std::optional<std::string> value =
            canonicalValue(document, document.parsed(), node.node, unit, document.map().indentAt(node.start()));
        // An entry with no canonical text is passed over without being added to `kept`.
        if (!value) continue;
        // Equal spans mean the entry has no key, as in a list, where the name is a position and
        // must not be written.
        const std::string written = (node.key != node.value ? tokenOf(node.name) + " " : std::string()) + *value;
        if (written == document.text().substr(node.start(), node.end() - node.start())) continue;
        edits.push_back({{"range", rangeOf(document.lines(), node.start(), node.end())}, {"newText", written}});
    }
    return edits;
}

}  // namespace vesk_tool::lsp
