// Exported constructors: each makes a free-standing node of one kind, which
// a setter then attaches to a container. Slots come from allocNode, the most
// recently released first.
#include <string>

#include "ffi/boundary.h"
#include "ffi/document.h"

using namespace vesk;

namespace {

vesk_node newNode(vesk_doc* doc, std::uint8_t kind) noexcept {
    return doc ? guarded<vesk_node>(0, [&] { return doc->store.allocNode(kind); }) : 0;
}

}  // namespace

extern "C" {

VESK_API vesk_node vesk_new_string(vesk_doc* doc, const char* text, uint64_t len) {
    if (!doc) return 0;
    return guarded<vesk_node>(0, [&] {
        // Copied before the slot is taken, so a failure takes no slot.
        Text copy = Text::copy(textArg(text, len));
        const vesk_node h = doc->store.allocNode(VESK_KIND_STRING);
        doc->store.slotAt(h)->text() = std::move(copy);
        return h;
    });
}

VESK_API vesk_node vesk_new_block(vesk_doc* doc) { return newNode(doc, VESK_KIND_BLOCK); }

VESK_API vesk_node vesk_new_array(vesk_doc* doc) { return newNode(doc, VESK_KIND_ARRAY); }

VESK_API vesk_node vesk_new_table(vesk_doc* doc) { return newNode(doc, VESK_KIND_TABLE); }

VESK_API vesk_node vesk_new_keyed_table(vesk_doc* doc) { return newNode(doc, VESK_KIND_KEYED_TABLE); }

VESK_API vesk_node vesk_new_row(vesk_doc* doc) { return newNode(doc, VESK_KIND_ROW); }

}  // extern "C"
