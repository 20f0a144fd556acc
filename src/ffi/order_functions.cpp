// Exported functions that reorder the keys of blocks.

#include "ffi/boundary.h"
#include "ffi/document.h"
#include "order/document_order.h"
#include "order/key_order.h"

extern "C" {

// The 0 returned by the body only gives guarded a result type; an exception from the ordering ends
// here and is not reported.
VESK_API void vesk_doc_order(vesk_doc* doc) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        vesk::orderDocument(doc->store, nullptr);
        return 0;
    });
}

VESK_API void vesk_doc_order_weighted(vesk_doc* doc, const char* const* keys, const float* weights,
                                      uint64_t count) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        // Built inside the guarded body, so an exception from building the table is caught before
        // any ordering starts. The table outlives the call that takes its address.
        const vesk::WeightTable table(keys, weights, count);
        vesk::orderDocument(doc->store, &table);
        return 0;
    });
}

VESK_API void vesk_node_order(vesk_doc* doc, vesk_node node) {
    if (!doc) return;
    vesk::guarded(0, [&] {
        // The null pointer stands where the weighted variant passes its table.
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
