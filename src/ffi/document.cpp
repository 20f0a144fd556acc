// Exported functions that create, free and inspect a document.
#include <new>

#include "ffi/boundary.h"
#include "ffi/document.h"

using vesk::guarded;

extern "C" {

VESK_API vesk_doc* vesk_doc_new(void) {
    return guarded<vesk_doc*>(nullptr, [] { return new vesk_doc{}; });
}

VESK_API void vesk_doc_free(vesk_doc* doc) { delete doc; }

VESK_API vesk_node vesk_doc_root(const vesk_doc* doc) { return doc ? doc->store.root() : 0; }

VESK_API vesk_kind vesk_node_kind(const vesk_doc* doc, vesk_node node) {
    const vesk::NodeSlot* s = doc ? doc->store.slotAt(node) : nullptr;
    return s ? s->kind : VESK_KIND_NONE;
}

VESK_API int32_t vesk_node_is_container(const vesk_doc* doc, vesk_node node) {
    return vesk::isContainerKind(vesk_node_kind(doc, node)) ? 1 : 0;
}

}  // extern "C"
