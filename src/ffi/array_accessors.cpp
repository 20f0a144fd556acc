// Exported accessors of arrays: length, elements by position, and the
// setters that attach, replace and remove child nodes.
#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"
#include "ffi/child_edits.h"

using namespace vesk;

namespace {

// Null when foundKind finds no array under the handle; the two readers below turn that into 0.
const Items* foundItems(const vesk_doc* doc, vesk_node array) noexcept {
    const NodeSlot* s = foundKind(doc, array, VESK_KIND_ARRAY);
    return s ? itemsOf(*s) : nullptr;
}

}  // namespace

extern "C" {

// An empty array and a handle that finds no array both give 0, so a caller who must tell them
// apart checks the kind first.
VESK_API uint64_t vesk_array_len(const vesk_doc* doc, vesk_node array) {
    const Items* items = foundItems(doc, array);
    return items ? items->size() : 0;
}

VESK_API vesk_node vesk_array_get(const vesk_doc* doc, vesk_node array, uint64_t pos) {
    const Items* items = foundItems(doc, array);
    return items && pos < items->size() ? (*items)[pos] : 0;
}

VESK_API vesk_status vesk_array_set(vesk_doc* doc, vesk_node array, uint64_t pos, vesk_node child) {
    const NodeArg arg = checkedKind(doc, array, VESK_KIND_ARRAY);
    if (!arg.slot) return arg.status;
    Items& items = *itemsOf(*arg.slot);
    // A position equal to the size is refused too, so this setter never appends: with three items,
    // 2 is the last valid position and 3 is VESK_OUT_OF_RANGE.
    if (pos >= items.size()) return VESK_OUT_OF_RANGE;
    return replaceChild(doc->store, array, items[pos], child);
}

VESK_API vesk_status vesk_array_push(vesk_doc* doc, vesk_node array, vesk_node child) {
    const NodeArg arg = checkedKind(doc, array, VESK_KIND_ARRAY);
    if (!arg.slot) return arg.status;
    Items& items = *itemsOf(*arg.slot);
    // push_back may throw when the array has to grow. attachNew links only after it has succeeded,
    // so a failed push returns VESK_INVALID with the child still unlinked.
    return guarded(VESK_INVALID, [&] {
        return attachNew(doc->store, array, child, [&] { items.push_back(child); });
    });
}

VESK_API vesk_status vesk_array_remove(vesk_doc* doc, vesk_node array, uint64_t pos) {
    const NodeArg arg = checkedKind(doc, array, VESK_KIND_ARRAY);
    return arg.slot ? removeItem(doc->store, array, *itemsOf(*arg.slot), pos) : arg.status;
}

}  // extern "C"
