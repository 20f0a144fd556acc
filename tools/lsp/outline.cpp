/*
 * Flattens the tree of a parsed document into one array with parents before children, and turns an
 * index in that array back into a path. The walk takes a node off a stack, appends it, appends a
 * table's columns or a row's cells right behind it, then stacks its children. Everything below a
 * node therefore fills one unbroken run of indices after it, and a last pass records where each
 * run stops. Spans are looked up in the map by the document's own handles, so both must come from
 * the same text.
 */
#include "lsp/outline.h"

#include <algorithm>

#include "input.h"
#include "query.h"

namespace vesk_tool::lsp {

namespace {

// A node still to visit: its handle, its name and its place in the tree.
struct Pending {
    vesk_node node;
    // Index in the finished array, not a handle. It is known when a child is pushed because the
    // parent has been appended by then.
    std::uint32_t parent;
    std::uint32_t depth;
    std::string name;
};

// Columns and cells never come from here: they have no handle of their own, and addColumns and
// addCells make them.
OutlineKind kindOf(vesk_kind kind) {
    switch (kind) {
        case VESK_KIND_BLOCK: return OutlineKind::Block;
        case VESK_KIND_ARRAY: return OutlineKind::List;
        case VESK_KIND_TABLE: return OutlineKind::Table;
        case VESK_KIND_KEYED_TABLE: return OutlineKind::KeyedTable;
        case VESK_KIND_ROW: return OutlineKind::Row;
        default: return OutlineKind::String;
    }
}

// Good for one walk: `walk` moves the array out. The document and the map are borrowed and must
// outlive the object.
class OutlineWalk {
public:
    OutlineWalk(const vesk_doc* doc, const vesk::SourceMap& map) : doc_(doc), map_(map) {}

    std::vector<OutlineNode> walk() {
        // The root gets no node. Its entries start at depth 0 under kNoParent, so a reader of the
        // outline has to take kNoParent for the document's own block.
        pushChildren(vesk_doc_root(doc_), kNoParent, 0);
        while (!pending_.empty()) {
            Pending next = std::move(pending_.back());
            pending_.pop_back();
            visit(std::move(next));
        }
        markSubtreeEnds();
        return std::move(nodes_);
    }

private:
    std::string_view text(vesk::Span s) const { return map_.text().substr(s.begin, s.size()); }

    // Gives an index rather than a reference, since a later push_back may move the nodes.
    std::uint32_t add(OutlineNode node) {
        nodes_.push_back(std::move(node));
        return static_cast<std::uint32_t>(nodes_.size() - 1);
    }

    void visit(Pending p) {
        const vesk_kind kind = vesk_node_kind(doc_, p.node);
        OutlineNode node{kindOf(kind), p.parent, p.depth, p.node, std::move(p.name), {}, map_.key(p.node),
                         map_.value(p.node), map_.entry(p.node)};
        // Where there is no key, the value stands for it.
        if (node.key.size() == 0) node.key = node.value;
        if (kind == VESK_KIND_STRING) node.detail = viewText(vesk_string_get(doc_, p.node));
        const std::uint32_t at = add(std::move(node));
        // These go in before any child is visited, so they directly follow their owner. A plain
        // table at index 5 with two columns has them at 6 and 7 and its first row at 8.
        if (kind == VESK_KIND_ROW) addCells(at);
        else if (kind == VESK_KIND_TABLE || kind == VESK_KIND_KEYED_TABLE) addColumns(at, kind == VESK_KIND_KEYED_TABLE);
        pushChildren(p.node, at, p.depth + 1);
    }

    // The header's names, `key` left out, as columns of the table at `at`.
    void addColumns(std::uint32_t at, bool keyed) {
        const vesk_node table = nodes_[at].node;
        const std::vector<vesk::Span> names = map_.cells(table);
        // In a keyed table the first header name is the key's, which the library does not count as
        // a column: header name 1 is column 0.
        for (std::size_t i = keyed ? 1 : 0; i < names.size(); ++i) {
            const std::uint64_t column = i - (keyed ? 1 : 0);
            const vesk_str name = keyed ? vesk_keyed_table_col_name(doc_, table, column)
                                        : vesk_table_col_name(doc_, table, column);
            // The handle 0 marks a node the library cannot be asked about. The depth is read
            // through the index each time because `add` may move the array.
            add({OutlineKind::Column, at, nodes_[at].depth + 1, 0, std::string(viewText(name)),
                 std::string(viewText(name)), names[i], names[i], names[i]});
        }
    }

    // The row's cells, its key left out, each under its column's name; the
    // row's detail is its cells as written.
    void addCells(std::uint32_t at) {
        const vesk_node row = nodes_[at].node;
        const std::vector<vesk::Span> cells = map_.cells(row);
        // 1 under a keyed table, else 0. For a keyed row `a 1 2` the detail is all of `a 1 2`, but
        // only `1` and `2` become cells, and cell 1 asks the library for column 0.
        const std::size_t first = nodes_[at].parent != kNoParent && nodes_[nodes_[at].parent].kind == OutlineKind::KeyedTable;
        std::string detail;
        for (const vesk::Span& cell : cells) {
            if (!detail.empty()) detail += ' ';
            detail += text(cell);
        }
        nodes_[at].detail = std::move(detail);
        for (std::size_t i = first; i < cells.size(); ++i) {
            add({OutlineKind::Cell, at, nodes_[at].depth + 1, 0,
                 std::string(viewText(vesk_row_col_name_at(doc_, row, i - first))),
                 std::string(viewText(vesk_row_col_value_at(doc_, row, i - first))), cells[i], cells[i], cells[i]});
        }
    }

    // Each node's subtree ends at the first node after it no deeper than it:
    // one pass with a stack of the nodes whose subtree is still open.
    void markSubtreeEnds() {
        std::vector<std::uint32_t> open;
        for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
            // Depths on the stack rise strictly from bottom to top, so the loop can stop at the
            // first shallower node. With depths 0, 1, 1, 0, node 1 ends at 2, nodes 2 and 0 both
            // end at 3, and node 3 stays open.
            while (!open.empty() && nodes_[open.back()].depth >= nodes_[i].depth) {
                nodes_[open.back()].subtreeEnd = i;
                open.pop_back();
            }
            open.push_back(i);
        }
        // What is still open reaches to the end of the array. A node with nothing below it ends at
        // its own index plus one, so stepping from sibling to sibling by subtreeEnd always moves
        // forward.
        for (const std::uint32_t i : open) nodes_[i].subtreeEnd = static_cast<std::uint32_t>(nodes_.size());
    }

    // The node's children, pushed last first so that the first is visited
    // next.
    void pushChildren(vesk_node node, std::uint32_t at, std::uint32_t depth) {
        // Only what this call pushes may be reversed; the entries below it are nodes waiting from
        // earlier calls, already in their right order.
        const std::size_t from = pending_.size();
        switch (vesk_node_kind(doc_, node)) {
            case VESK_KIND_BLOCK:
                for (std::uint64_t i = 0, n = vesk_map_len(doc_, node); i < n; ++i) {
                    pending_.push_back({vesk_map_value_at(doc_, node, i), at, depth,
                                        std::string(viewText(vesk_map_key_at(doc_, node, i)))});
                }
                break;
            case VESK_KIND_ARRAY:
                for (std::uint64_t i = 0, n = vesk_array_len(doc_, node); i < n; ++i) {
                    // List items and plain table rows are named by position from 0, so the third
                    // item's path part is `2`.
                    pending_.push_back({vesk_array_get(doc_, node, i), at, depth, std::to_string(i)});
                }
                break;
            case VESK_KIND_TABLE:
                for (std::uint64_t i = 0, n = vesk_table_row_count(doc_, node); i < n; ++i) {
                    pending_.push_back({vesk_table_row_at(doc_, node, i), at, depth, std::to_string(i)});
                }
                break;
            case VESK_KIND_KEYED_TABLE:
                for (std::uint64_t i = 0, n = vesk_keyed_table_row_count(doc_, node); i < n; ++i) {
                    pending_.push_back({vesk_keyed_table_row_at(doc_, node, i), at, depth,
                                        std::string(viewText(vesk_keyed_table_row_key_at(doc_, node, i)))});
                }
                break;
            // Strings have no children, and a row's cells are already in the array through
            // addCells.
            default: break;
        }
        std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(from), pending_.end());
    }

    const vesk_doc* doc_;
    const vesk::SourceMap& map_;
    std::vector<Pending> pending_;
    std::vector<OutlineNode> nodes_;
};

}  // namespace

std::vector<OutlineNode> outlineOf(const vesk_doc* doc, const vesk::SourceMap& map) {
    return OutlineWalk(doc, map).walk();
}

// Climbs the parent links, which yields the names innermost first, hence the reversal. The index
// must be one of `nodes`, or kNoParent, which gives no parts.
std::string pathOf(const std::vector<OutlineNode>& nodes, std::uint32_t index) {
    std::vector<std::string> parts;
    for (std::uint32_t at = index; at != kNoParent; at = nodes[at].parent) parts.push_back(nodes[at].name);
    std::reverse(parts.begin(), parts.end());
    return joinPath(parts, parts.size());
}

}  // namespace vesk_tool::lsp
