// Exported functions that reorder the keys of blocks.

#include "ffi/boundary.h"
#include "ffi/conversions.h"
#include "ffi/document.h"
#include "order/key_order.h"

namespace {

// Whole document: through the core model, then the store is rebuilt aside
// and swapped in, so any failure leaves the old document as it was.
void orderDocument(vesk_doc* doc, const vesk::WeightTable* weights) {
    vesk::Block root = vesk::exportDocument(doc->store);
    vesk::orderTree(root, weights);
    vesk::importDocument(doc->store, root);
}

}  // namespace

extern "C" {

VESK_API void vesk_doc_order(vesk_doc* doc) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        orderDocument(doc, nullptr);
        return 0;
    });
}

VESK_API void vesk_doc_order_weighted(vesk_doc* doc, const char* const* keys, const float* weights,
                                      uint64_t count) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        const vesk::WeightTable table(keys, weights, count);
        orderDocument(doc, &table);
        return 0;
    });
}

VESK_API void vesk_node_order(vesk_doc* doc, vesk_node node) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        vesk::orderSubtree(doc->store, node, nullptr);
        return 0;
    });
}

VESK_API void vesk_node_order_weighted(vesk_doc* doc, vesk_node node, const char* const* keys, const float* weights,
                                       uint64_t count) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        const vesk::WeightTable table(keys, weights, count);
        vesk::orderSubtree(doc->store, node, &table);
        return 0;
    });
}

}  // extern "C"
