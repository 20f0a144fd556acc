// Whole-document key ordering on the node store: the store is rebuilt with
// every block's entries in the document-level order and every handle
// renumbered in document order.
//
// The rebuild does more than sort, on purpose: it keeps the document as the
// writer reads it (text/export_rules.h) and nothing else:
// - handles: the root is 1, then a node comes before its children and
//   children come in sequence order, a table's rows right after it; the
//   free list is empty;
// - nodes no container owns (free-standing ones, released slots) are gone;
// - a handle that a block or array lists without owning it becomes a new,
//   empty string node; one that a table or keyed table lists without owning
//   it, or an owned child of theirs that is no row, is dropped;
// - a row that a block or array owns becomes an empty string node with the
//   row's comment;
// - a table's and a keyed table's columns become its first kept row's field
//   names, in that row's order (none when no row is kept);
// - the root's comment is dropped;
// - a table row that does not name exactly its table's columns
//   (TableRowCheck) makes the whole call fail.
#pragma once

#include "order/weights.h"
#include "store/node_store.h"

namespace vesk {

// Orders every block of the document, the root included; arrays are walked,
// their items keep their places; rows, cells and the rows of tables keep
// their order. `weights` null: values that read as strings (string nodes and
// everything else that is no block, array, table or keyed table, see above)
// before the others, then by key bytes; otherwise heavier keys first, then by
// key bytes. A document already in the shape above is ordered in place
// (order/in_place_order.h); any other is rebuilt aside and swapped in.
// Either way a failure (std::invalid_argument for a table row as above,
// std::bad_alloc) leaves the store as it was. Walks with explicit stacks.
void orderDocument(NodeStore& store, const WeightTable* weights);

}  // namespace vesk
