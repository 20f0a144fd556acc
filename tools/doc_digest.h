// A fingerprint of what a document holds, comments aside: how an edit made
// as a splice of the text is checked against the library's own edit.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "vesk.h"

namespace vesk_tool {

// A 64-bit hash of the document's values: every node's kind, every key,
// string, row key, and each row's column names and cells, in document
// order, each with its length. Comments and header comments do not count,
// nor the columns of a table without rows, which a text cannot keep. Walks with a work
// stack, so deep documents need no deep recursion. Throws std::bad_alloc.
std::uint64_t digestOf(const vesk_doc* doc);

// The same of one node and everything below it.
std::uint64_t digestOf(const vesk_doc* doc, vesk_node node);

// For a block, the positions of its entries in the order to digest them
// in; empty for the order they stand in.
using EntryOrder = std::function<std::span<const std::uint32_t>(vesk_node block)>;

// The digest of the node as it would be with the entries of each block
// below it in the order `order` gives: the expected digest of a reordering
// made without reordering the document.
std::uint64_t digestOf(const vesk_doc* doc, vesk_node node, const EntryOrder& order);

}  // namespace vesk_tool
