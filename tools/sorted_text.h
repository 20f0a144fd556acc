// The text of a document with the entries of its blocks moved into the
// order the library gave the document, and every other byte kept: how
// `vesk sort` orders a file without rewriting it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/source_map.h"
#include "vesk.h"

namespace vesk_tool {

// What is needed to sort a text: its map, the document read from it
// (whose handles are the map's), and that document as the library ordered
// it (read from the same text, with its comments given places as
// comment_places.h does, then ordered), whose handles differ.
struct SortInput {
    const vesk::SourceMap& map;
    const vesk_doc* original;
    const vesk_doc* ordered;
    std::string_view indent;     // the unit of blocks written in canonical form
    std::string_view tail;       // what the canonical form writes after the document (CommentPlaces::tail)
    std::string_view name;       // for messages
};

// The map's text with the entries of each block whose order changed in
// their new order: each entry with its own lines (entry_lines.h) goes into
// the slot of the entry that held its new position, and the lines between
// slots stay; the blocks nested in an entry are sorted in turn. A block
// whose entries share lines (two on one line, one on a bracket's line) is
// written in canonical form instead, with a note on standard error naming
// its line. Nullopt when that writing fails (reported). Walks with work
// stacks, so deep nesting needs no deep recursion. Throws std::bad_alloc.
std::optional<std::string> sortedText(const SortInput& input);

}  // namespace vesk_tool
