// The opaque document of the C interface: its node store.
//
// A document made for a parse (forText) is one heap block: the document,
// then the room its store starts in (NodeStore::StartRoom), which lives
// exactly as long as the document and so outlasts every store that ever
// holds that room's slots, nodes or texts. Either kind ends with delete.
#pragma once

#include <cstddef>
#include <memory>

#include "store/node_store.h"

struct vesk_doc {
    vesk_doc() = default;
    vesk_doc(const vesk_doc&) = delete;
    vesk_doc& operator=(const vesk_doc&) = delete;

    // An empty document for a parse of a text of `textBytes` bytes to fill
    // (see vesk::readFreshDocument), with its room. Throws std::bad_alloc.
    static std::unique_ptr<vesk_doc> forText(std::size_t textBytes);

    // Both kinds, with or without room after them, are freed alike.
    static void operator delete(void* p) noexcept { ::operator delete(p); }

    vesk::NodeStore store;

private:
    vesk_doc(const vesk::NodeStore::StartRoom& sizes, void* room)
        : store(vesk::NodeStore::ForBulk{}, sizes, room) {}
};
