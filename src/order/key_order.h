// Reordering the entries of the blocks below a node in place, by key alone or
// light weights first, keeping the previous order of equal weights. The
// whole-document orders (order/document_order.h) differ on purpose: string
// values before containers, then by key; or heavy weights first, then by key.
#pragma once

#include "store/node_store.h"
#include "order/weights.h"

namespace vesk {

// Orders, in the store, the block `h` or the blocks below the array `h`, and
// every block below them, keeping all handles; any other node is left alone.
// Throws std::bad_alloc (its work list), leaving every block either ordered
// or as it was, each with a matching index.
void orderSubtree(NodeStore& store, vesk_node h, const WeightTable* weights);

}  // namespace vesk
