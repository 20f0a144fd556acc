// The writer: a document or one node as canonical vesk text, read straight
// from the slots of the node store, which it sees through the rules of
// text/export_rules.h.
//
// One layout only: one entry per line, nested containers indented by a
// caller-chosen unit repeated once per level, comments as "# " marker lines
// above what they belong to, strings bare whenever the reader would read them
// back unchanged as a bare word.
//
// Both functions only read the store and return a new text in a block of
// the C heap (see CHeapText), for the caller to take over. Failures (their
// texts in text/export_rules.h): std::invalid_argument from TableRowCheck
// when an owned row of a table anywhere in what is written does not name
// exactly its table's columns (the first such row, document order);
// otherwise std::out_of_range from missingCell when a keyed-table row lacks
// a column of the table's first row;
// CHeapExhausted when the C heap cannot supply the text's block;
// std::bad_alloc. No text is returned then. Walks with an explicit stack, so
// nesting depth costs heap, not machine stack.
#pragma once

#include <string>
#include <string_view>

#include "store/node_store.h"
#include "text/c_heap_text.h"

namespace vesk {

// The lines of the root's entries at level 0, each ending in "\n"; the
// root's comment is not written.
CHeapText writeDocument(const NodeStore& store, std::string_view indent);

// The node `h` alone at level 0, without key, comment or final "\n": a
// string node as its token, a container opening on the current line; a row,
// a released slot, handle 0 and a handle beyond the store as the empty
// string.
CHeapText writeNode(const NodeStore& store, vesk_node h, std::string_view indent);

}  // namespace vesk
