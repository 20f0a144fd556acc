// Exported functions that create, free and inspect a document.
#include <new>

#include "ffi/boundary.h"
#include "ffi/document.h"

using vesk::guarded;

// One block: the document, then its store's room, aligned as the heap
// aligns. Measured on the 0.6 KB configuration of the benchmark: a parse
// took 6 heap blocks and held 9.3 KB before, 2 blocks and 2.7 KB with it.
std::unique_ptr<vesk_doc> vesk_doc::forText(std::size_t textBytes) {
    const vesk::NodeStore::StartRoom sizes = vesk::NodeStore::startRoomToRead(textBytes);
    constexpr std::size_t kHead =
        (sizeof(vesk_doc) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    void* block = ::operator new(kHead + sizes.bytes());
    try {
        return std::unique_ptr<vesk_doc>(new (block) vesk_doc(sizes, static_cast<char*>(block) + kHead));
    } catch (...) {
        ::operator delete(block);
        throw;
    }
}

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
