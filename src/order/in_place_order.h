// Whole-document ordering without a second store, for a document that is
// already in the shape the rebuild of document_order.h gives it: every
// handle a container lists is its own child of a kind it keeps (no row in a
// block or array, nothing but rows in a table or keyed table), every live
// node is in the root's tree, no slot is free, each table's and keyed
// table's columns are its first row's field names, and no row owns its
// names (an edited row that does is left to the rebuild, which gives it
// names shared with its neighbours again). A parsed document is in that
// shape, and so are many edited ones. Ordering one then only sorts each block's entries
// and renumbers the slots in place, which gives the very store the rebuild
// would, holding only 4 bytes a slot and the comments beside the document
// (on the benchmark's 20 MB document the peak is 1.10 times the document,
// where the rebuild held two stores at once, 1.95 times; and 53 M
// instructions where it ran 83 M on the 4 MB one).
#pragma once

#include "order/weights.h"
#include "store/node_store.h"

namespace vesk {

// Orders the document as orderDocument does, in place, and returns true; or
// returns false, with the store unchanged, when it is not in that shape.
// Everything that may fail comes before the store changes: std::bad_alloc,
// and std::invalid_argument for a table row as in orderDocument, thrown for
// the row the rebuild would throw for, leave the store as it was. Walks
// with an explicit stack.
bool orderInPlace(NodeStore& store, const WeightTable* weights);

}  // namespace vesk
