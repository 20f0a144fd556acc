// Where each value of a parsed document stands in its text: the nodes of
// the document's tree in document order, each with the part of a `vesk get`
// path that leads to it from its parent and its byte extents. Kinds, names
// and texts come from the library's document, positions from the reader's
// source map of the same text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/source_map.h"
#include "vesk.h"

namespace vesk_tool::lsp {

enum class OutlineKind : std::uint8_t { String, Block, List, Table, KeyedTable, Column, Row, Cell };

constexpr std::uint32_t kNoParent = UINT32_MAX;

inline bool isContainer(OutlineKind kind) {
    return kind == OutlineKind::Block || kind == OutlineKind::List || kind == OutlineKind::Table ||
           kind == OutlineKind::KeyedTable;
}

struct OutlineNode {
    OutlineKind kind;
    std::uint32_t parent;  // index of the enclosing node; kNoParent at the top
    std::uint32_t depth;   // 0 at the top
    vesk_node node;        // the document's handle; 0 for columns and cells
    // The path part: a key, a list or table position, a keyed table's row
    // key, a column name.
    std::string name;
    std::string detail;  // a string value's or a cell's text, a row's cells
    vesk::Span key;      // the key, or the value where there is none
    vesk::Span value;    // the value: a token, a container's brackets and all between, a row's cells
    vesk::Span entry;    // from its first own comment line, or its key, to the value's end
    std::uint32_t subtreeEnd = 0;  // one past the index of its last descendant
    std::uint64_t start() const { return key.begin; }
    std::uint64_t end() const { return value.end; }
};

// The nodes of the parsed document `doc`, parents before their children,
// siblings in text order, with the spans `map` (read from the same text)
// gives. Walks with a stack of the nodes still to visit rather than
// recursion, so nesting depth costs heap only. Throws std::bad_alloc.
std::vector<OutlineNode> outlineOf(const vesk_doc* doc, const vesk::SourceMap& map);

// The path of node `index` as `vesk get` takes it: the names from the top,
// joined by '.', with '.' and '\' in them escaped.
std::string pathOf(const std::vector<OutlineNode>& nodes, std::uint32_t index);

// The outline indices [first, end) of the nodes below node `at` (kNoParent:
// the whole document); its children are `first` and each child's
// subtreeEnd up to `end`.
struct Below {
    std::uint32_t first, end;
};
inline Below below(const std::vector<OutlineNode>& nodes, std::uint32_t at) {
    if (at == kNoParent) return {0, static_cast<std::uint32_t>(nodes.size())};
    return {at + 1, nodes[at].subtreeEnd};
}

// The innermost node that `holds` (a test of a node's spans against a
// position); kNoParent when none. Nodes come parents first, so it is the
// last such.
template <typename Holds>
std::uint32_t innermost(const std::vector<OutlineNode>& nodes, Holds holds) {
    std::uint32_t at = kNoParent;
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        if (holds(nodes[i])) at = i;
    }
    return at;
}

// Whether [begin, end] holds `offset`: a position at either end counts,
// as a cursor just after a word is on it.
inline bool holds(std::uint64_t begin, std::uint64_t end, std::uint64_t offset) {
    return begin <= offset && offset <= end;
}

}  // namespace vesk_tool::lsp
