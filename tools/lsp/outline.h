// Where each value of a parsed document stands in its text: the nodes of
// the document's tree in document order, each with the part of a `vesk get`
// path that leads to it from its parent and its byte extents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_tool::lsp {

enum class OutlineKind : std::uint8_t { String, Block, List, Table, KeyedTable, Column, Row, Cell };

constexpr std::uint32_t kNoParent = UINT32_MAX;

struct OutlineNode {
    OutlineKind kind;
    std::uint32_t parent;  // index of the enclosing node; kNoParent at the top
    std::uint32_t depth;   // 0 at the top
    // The path part: a key, a list or table position, a keyed table's row
    // key, a column name.
    std::string name;
    std::string detail;  // a string value's or a cell's text
    std::uint64_t nameStart, nameEnd;  // the key, or the value where there is none
    std::uint64_t start, end;          // from the key to the end of the value
    // A container's brackets: the opening one and the closing one.
    std::uint64_t open = 0, close = 0;
};

// The nodes of `text`, which must be a document the library parses, parents
// before their children. Reads the text once, with a stack of the open
// containers rather than recursion, so nesting depth costs heap only. Throws
// std::bad_alloc.
std::vector<OutlineNode> outlineOf(std::string_view text);

// The path of node `index` as `vesk get` takes it: the names from the top,
// joined by '.', with '.' and '\' in them escaped.
std::string pathOf(const std::vector<OutlineNode>& nodes, std::uint32_t index);

}  // namespace vesk_tool::lsp
