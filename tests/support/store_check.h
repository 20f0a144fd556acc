// Test-only views of a node store that the C interface cannot show: a full
// description of every slot, and a check of the store's invariants.
#pragma once

#include <string>

#include "ffi/document.h"

namespace vesk::test {

// Every slot (kind, parent, texts, children, columns, cells) and the free
// list, in order: two stores that describe alike behave alike.
std::string describeStore(const NodeStore& store);

// The first broken invariant, or "" when the store is consistent: slot 0
// reserved; the free list without duplicates, naming exactly the slots of
// kind 0; every index naming each key at its position; every parent link
// naming a live container that lists the node, without cycles; every
// container's ancestor link naming one of its ancestors, 0 exactly when it
// has no parent.
std::string storeProblems(const NodeStore& store);

}  // namespace vesk::test
