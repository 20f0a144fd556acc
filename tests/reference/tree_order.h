// The orders of the whole document on the core tree: string values before
// containers, then by key; or heavy weights first, then by key. The
// document-level functions order the store directly; the tests check them
// against this.
#pragma once

#include "order/weights.h"
#include "reference/value.h"

namespace vesk {

// Orders every block of the core tree, the root included; arrays are
// walked, their items keep their places; tables are untouched. `weights`
// null: natural order. Throws std::bad_alloc (its work list), leaving every
// block either ordered or as it was, each with a matching index.
void orderTree(Block& root, const WeightTable* weights);

}  // namespace vesk
