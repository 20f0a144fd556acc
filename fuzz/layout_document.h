// A random vesk document in a random layout, drawn from fuzz input bytes,
// with the places in it that an edit can name. For fuzz_splice.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace vesk::fuzz {

// Something in the document an edit can name, by its path's parts.
struct Place {
    enum class Kind { String, Block, List, Table, KeyedTable };
    Kind kind = Kind::String;
    std::vector<std::string> path;
    std::size_t size = 0;              // a list's items, a table's rows
    std::vector<std::string> columns;  // a table's column names (without `key`)
    std::vector<std::string> rowKeys;  // a keyed table's row keys
};

struct LayoutDocument {
    std::string text;
    std::vector<Place> places;  // the root block first
};

// Writes a document: nested blocks, lists, tables and keyed tables, bare and
// quoted strings (escapes, non-ASCII bytes), keys aligned or not, blank
// lines, comment lines above entries, at line ends, on bracket lines, after
// the last entry of a block and of the document and between table rows; CR
// LF or LF, sometimes no final line break, tabs or spaces. Containers are
// kept on an explicit stack, so nesting costs no recursion. The text is
// meant to parse; the caller skips one that does not.
LayoutDocument writeLayoutDocument(ByteReader& in);

}  // namespace vesk::fuzz
