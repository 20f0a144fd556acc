/*
 * Gives the expected and the actual results for differential tests as plain values that can be
 * compared. The reference functions export the store to the core model and work there, while
 * writtenThroughInterface asks the C interface.
 */
#include "support/reference_paths.h"

#include <exception>

#include "reference/conversions.h"
#include "reference/tree_order.h"
#include "support/store_check.h"
#include "reference/serializer.h"
#include "vesk.h"

namespace vesk::test {

Outcome referenceWrite(const NodeStore& store, vesk_node h, std::string_view unit) {
    try {
        if (store.slotAt(h) && h != store.root()) {
            return {true, Serializer::serializeValue(exportValue(store, h), 0, unit)};
        }
        return {true, Serializer::serializeEntries(exportDocument(store), 0, unit)};
    } catch (const std::exception& e) {
        return {false, std::string("exception: ") + e.what()};
    }
}

Outcome writtenThroughInterface(const vesk_doc* doc, vesk_node h, const char* indent, std::uint64_t indentLen) {
    vesk_error err{};
    vesk_owned_str s = vesk_node_serialize(doc, h, indent, indentLen, &err);
    // Success is judged by the pointer, not the length, so an empty text still counts as written.
    Outcome out{s.ptr != nullptr, {}};
    if (s.ptr) {
        out.text.assign(s.ptr, s.len);
    } else if (err.message) {
        out.text.assign(err.message, err.message_len);
    }
    vesk_owned_str_free(&s);
    vesk_error_clear(&err);
    return out;
}

std::optional<std::string> referenceOrder(const NodeStore& store, const WeightTable* weights) {
    Block root;
    // Only a failed export gives nothing; an exception from ordering or importing goes on to the
    // caller.
    try {
        root = exportDocument(store);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    orderTree(root, weights);
    NodeStore ordered;
    // Importing into a new store numbers the nodes afresh, and describeStore shows those numbers.
    importDocument(ordered, root);
    return describeStore(ordered);
}

}  // namespace vesk::test
