// Conversions between the core value model and a document's node store.
//
// Import copies texts and never changes the core value; export never changes
// the store. Both walk with explicit stacks, so nesting depth costs heap, not
// machine stack.
//
// The library reads, writes and orders the store directly; these
// conversions let the tests hold it to the reference model.
#pragma once

#include "reference/value.h"
#include "store/node_store.h"

namespace vesk {

// Replaces the store's whole contents by the block's nodes: slot 0, the root
// block at 1, then every value in document order (a node before its
// children), so a fresh import numbers handles depth first. Every attached
// child is linked to its container. The new store is built aside, so a
// failure (only lack of memory) leaves the old one untouched.
void importDocument(NodeStore& store, const Block& root);

// Adds the value's nodes to the store and returns the new, unattached node.
// A table's or keyed table's columns are its first row's field names. On
// failure (only lack of memory) the nodes added so far are released.
vesk_node importValue(NodeStore& store, const VeskValue& value);

// The root's entries as a core block. The root's comment is not carried.
// Throws std::invalid_argument from Table::append for a table row whose cells
// do not name exactly the table's columns.
Block exportDocument(const NodeStore& store);

// The node as a core value, carrying its comment. Only children that a
// container owns are followed: any other listed handle is written as the
// empty string (block values, array items) or skipped (table and keyed-table
// rows), as is a row node met outside a table. Handle 0, a handle beyond the
// store and a released slot give the empty string. Throws as exportDocument.
VeskValue exportValue(const NodeStore& store, vesk_node h);

}  // namespace vesk
