// Setting and removing the value at a path, as `vesk set` and `vesk rm` do.
#pragma once

#include <string>
#include <vector>

#include "vesk.h"

namespace vesk_tool {

// A new value: a string, a node of another document to copy, or a row.
struct NewValue {
    std::string text;
    const vesk_doc* from = nullptr;  // when set, copy `node` of this document
    vesk_node node = 0;
    // `text` is a table row as written in a file: its cells, blank-separated
    // words or quoted strings, in column order (after the row key, where the
    // path names a keyed table itself).
    bool isRow = false;
};

// Sets the value at `path`: missing blocks along the way are created, a
// string already there keeps its node (and so its comment), a replaced value
// passes its comment to the new one, a list or table position equal to the
// length appends, a new row key of a keyed table adds a row, and the last
// part below a table row names a cell. A row added for a cell has every
// other cell empty; a row value sets every cell of the row at the path
// (added when new; an existing row keeps its comment). On failure the
// reason is returned and the document may hold blocks and rows created on
// the way; an empty result means success.
std::string setAtPath(vesk_doc* doc, const std::vector<std::string>& path, const NewValue& value);

// Removes the block entry, list item or row at `path`; the reason on failure,
// empty on success.
std::string removeAtPath(vesk_doc* doc, const std::vector<std::string>& path);

// Removes the column that `path` (TABLE.COLUMN) names from a table or keyed
// table and from each of its rows, keeping every comment. The table is
// rebuilt without it and put in its place (the C interface has no way to
// drop a column from a table's list). The reason on failure, empty on
// success; the document is unchanged on failure, save for the lack of memory.
std::string removeColumnAtPath(vesk_doc* doc, const std::vector<std::string>& path);

}  // namespace vesk_tool
