// The paths that the store writer and the whole-document ordering replaced,
// kept as references for differential tests: exporting the store to the core
// model and running the Serializer, and exporting, ordering the core blocks
// (orderTree) and importing the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "order/weights.h"
#include "store/node_store.h"

namespace vesk::test {

// A writing's outcome: the text, or the error record's message.
struct Outcome {
    bool ok;
    std::string text;  // the message when !ok

    bool operator==(const Outcome&) const = default;
};

// What vesk_node_serialize answered for node `h` (0, the root or a handle
// beyond the store: the whole document) with the unit `unit` before the
// store writer.
Outcome referenceWrite(const NodeStore& store, vesk_node h, std::string_view unit);

// vesk_node_serialize's answer through the C interface; `indent` as it
// takes it (null: one tab).
Outcome writtenThroughInterface(const vesk_doc* doc, vesk_node h, const char* indent, std::uint64_t indentLen);

// describeStore of the store that a whole-document ordering gave before the
// rebuild on the store, or nothing when it failed (leaving the store as it
// was). `weights` null: natural order.
std::optional<std::string> referenceOrder(const NodeStore& store, const WeightTable* weights);

}  // namespace vesk::test
