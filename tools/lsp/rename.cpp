/*
 * Serves both steps of a rename by finding the key at an offset in the outline. Nothing is kept
 * between the steps: the second finds the key afresh, checks the new name against its siblings and
 * replaces the key's token alone. Whatever cannot be done leaves as a thrown Refusal.
 */
#include "lsp/rename.h"

#include <string>

#include "lsp/canonical_value.h"
#include "lsp/diagnostics.h"
#include "lsp/refusal.h"

namespace vesk_tool::lsp {

namespace {

// Whether the node has a key to rename: an entry of a block (the document
// is one), or a row of a keyed table.
bool renamable(const std::vector<OutlineNode>& nodes, const OutlineNode& node) {
    // Top entries have no parent node, so the document stands in as their block. List items and
    // plain table rows fail the tests below, since their names are positions.
    const OutlineKind parent = node.parent == kNoParent ? OutlineKind::Block : nodes[node.parent].kind;
    if (node.kind == OutlineKind::Row) return parent == OutlineKind::KeyedTable;
    return parent == OutlineKind::Block && node.kind != OutlineKind::Column && node.kind != OutlineKind::Cell;
}

// The node whose key holds `offset`.
const OutlineNode& keyAt(const OpenDocument& document, std::uint64_t offset) {
    const std::vector<OutlineNode>& nodes = document.outline();
    const std::uint32_t at = innermost(nodes, [&](const OutlineNode& n) {
        return renamable(nodes, n) && holds(n.key.begin, n.key.end, offset);
    });
    // A document that does not parse has an empty outline and ends here too, so `taken` is never
    // reached with a null document.
    if (at == kNoParent) throw Refusal("there is no key to rename here");
    // The reference points into the document's outline and holds until the document is next
    // replaced.
    return nodes[at];
}

// Whether the container holding `node` has another entry or row named `name`.
bool taken(const OpenDocument& document, const OutlineNode& node, std::string_view name) {
    const vesk_doc* doc = document.parsed();
    const std::vector<OutlineNode>& nodes = document.outline();
    const vesk_node container = node.parent == kNoParent ? vesk_doc_root(doc) : nodes[node.parent].node;
    // The lookups give 0 when there is no such name. The length is passed along, so `name` needs
    // no terminator.
    if (node.kind == OutlineKind::Row) return vesk_keyed_table_row_get(doc, container, name.data(), name.size()) != 0;
    return vesk_map_get(doc, container, name.data(), name.size()) != 0;
}

}  // namespace

nlohmann::json prepareRename(const OpenDocument& document, std::uint64_t offset) {
    const OutlineNode& node = keyAt(document, offset);
    return {{"range", rangeOf(document.lines(), node.key.begin, node.key.end)}, {"placeholder", node.name}};
}

nlohmann::json renameEdit(const OpenDocument& document, std::uint64_t offset, std::string_view name) {
    const OutlineNode& node = keyAt(document, offset);
    nlohmann::json edits = nlohmann::json::array();
    // This test must come before `taken`, which would find the key itself and refuse. An unchanged
    // name gives an empty list of edits.
    if (name != node.name) {
        if (taken(document, node, name)) {
            throw Refusal("'" + std::string(name) + "' is already a key " +
                          (node.kind == OutlineKind::Row ? "of this keyed table" : "of this block"));
        }
        edits.push_back({{"range", rangeOf(document.lines(), node.key.begin, node.key.end)}, {"newText", tokenOf(name)}});
    }
    // The JSON library reads a braced list of pairs that each start with a string as an object, so
    // `changes` maps the uri to its edits.
    return {{"changes", {{document.uri(), std::move(edits)}}}};
}

}  // namespace vesk_tool::lsp
