// Finding a value in a document by a path of keys and positions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vesk.h"

namespace vesk_tool {

// What a path names: a node, or the text of one cell of a row.
struct Found {
    vesk_node node = 0;
    bool isCell = false;
    vesk_str cell{};
};

// Splits a path at '.'; a backslash makes the next character literal, so
// "a\.b" is the one key "a.b". The empty path names the root.
std::vector<std::string> splitPath(std::string_view path);

// The first `count` parts joined back into a path, dots and backslashes in
// them escaped, for messages.
std::string joinPath(const std::vector<std::string>& path, std::size_t count);

// Reads a list or table position; false when the part is not a number.
bool parsePosition(const std::string& part, uint64_t& pos);

// One step from `node` by `part`: a block's entry, a list item or table
// row by position, a keyed table's row by key; 0 when nothing is there
// (and for a row, whose parts are cells).
vesk_node step(const vesk_doc* doc, vesk_node node, const std::string& part);

// Follows the path from the root: a block by key, an array or a table by
// position, a keyed table by row key, a row by column. On failure returns
// false with the reason in `why`.
bool resolve(const vesk_doc* doc, const std::vector<std::string>& path, Found& found, std::string& why);

}  // namespace vesk_tool
