// Reordering the entries of blocks by key, natural or weighted.
//
// The four orders differ on purpose. Whole-document orders: string values
// before containers, then by key; or heavy weights first, then by key.
// In-place orders below a node: by key alone; or light weights first, keeping
// the previous order of equal weights.
#pragma once

#include "core/value.h"
#include "store/node_store.h"
#include "order/weights.h"

namespace vesk {

// Orders every block of the core tree, the root included; arrays are
// walked, their items keep their places; tables are untouched. `weights`
// null: natural order. Throws std::bad_alloc (its work list), leaving every block either
// ordered or as it was, each with a matching index. The document-level
// functions order the store directly (order/document_order.h); this stays as
// the reference that they are tested against.
void orderTree(Block& root, const WeightTable* weights);

// Orders, in the store, the block `h` or the blocks below the array `h`, and
// every block below them, keeping all handles; any other node is left alone.
// Throws std::bad_alloc like orderTree.
void orderSubtree(NodeStore& store, vesk_node h, const WeightTable* weights);

}  // namespace vesk
