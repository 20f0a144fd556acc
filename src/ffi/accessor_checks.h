// Argument checks shared by the accessors: each resolves a document and a
// handle to the slot, or to the result the function answers instead.
#pragma once

#include "ffi/document.h"

namespace vesk {

// A checked argument of a function that changes the document: the slot, or
// the status to return (slot null).
struct NodeArg {
    NodeSlot* slot;
    vesk_status status;
};

// Any valid handle, a released slot included. A null document is
// VESK_INVALID; handle 0 or beyond the store is `badHandle`.
inline NodeArg checkedNode(vesk_doc* doc, vesk_node h, vesk_status badHandle = VESK_INVALID) noexcept {
    if (!doc) return {nullptr, VESK_INVALID};
    NodeSlot* s = doc->store.slotAt(h);
    return s ? NodeArg{s, VESK_OK} : NodeArg{nullptr, badHandle};
}

// As checkedNode, and a node of another kind (a released slot included) is
// VESK_WRONG_KIND.
inline NodeArg checkedKind(vesk_doc* doc, vesk_node h, unsigned kind,
                           vesk_status badHandle = VESK_INVALID) noexcept {
    const NodeArg arg = checkedNode(doc, h, badHandle);
    if (arg.slot && arg.slot->kind != kind) return {nullptr, VESK_WRONG_KIND};
    return arg;
}

// The slot of a valid handle for a reader, or null: readers answer 0 or the
// empty view for every bad argument.
inline const NodeSlot* foundNode(const vesk_doc* doc, vesk_node h) noexcept {
    return doc ? doc->store.slotAt(h) : nullptr;
}

inline const NodeSlot* foundKind(const vesk_doc* doc, vesk_node h, unsigned kind) noexcept {
    const NodeSlot* s = foundNode(doc, h);
    return s && s->kind == kind ? s : nullptr;
}

// Whether a row argument names a live row; every other handle (0, beyond the
// store, a released slot, another kind) is VESK_WRONG_KIND.
inline bool isRowArg(const NodeStore& store, vesk_node row) noexcept {
    const NodeSlot* s = store.slotAt(row);
    return s && s->kind == VESK_KIND_ROW;
}

}  // namespace vesk
