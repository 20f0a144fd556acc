// Attaching, replacing and removing the children of a container, shared by
// blocks, arrays, tables and keyed tables. A container owns what it lists:
// a child that leaves it is released with its subtree, always after the
// container has dropped it, so the freed slots go onto the free list in the
// order the next allocations rely on.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/ordered_map.h"
#include "ffi/document.h"

namespace vesk {

// Adds `child` to `container` through `add`, which either succeeds or throws
// having changed nothing, then links it. A child that may not be attached
// (see NodeStore::canAttach) is VESK_INVALID before anything changes.
template <class Add>
vesk_status attachNew(NodeStore& store, vesk_node container, vesk_node child, Add&& add) {
    if (!store.canAttach(container, child)) return VESK_INVALID;
    add();
    store.link(container, child);
    return VESK_OK;
}

// Puts `child` in `place`, one of the child handles of `container`, and
// releases the child it replaces. The child already there is VESK_OK with
// nothing released.
vesk_status replaceChild(NodeStore& store, vesk_node container, vesk_node& place, vesk_node child) noexcept;

// Removes position `pos` of `items`, later handles moving down one place,
// then releases the removed child. VESK_OUT_OF_RANGE past the end.
vesk_status removeItem(NodeStore& store, vesk_node container, Items& items,
                       std::uint64_t pos) noexcept;

// Stores `child` under `key` of `entries`: in place when the key is listed
// (releasing the child it replaces), else appended last. Throws
// std::bad_alloc, having changed nothing, when the new key cannot be stored.
vesk_status setEntry(NodeStore& store, vesk_node container, Entries& entries,
                     std::string_view key, vesk_node child);

// Removes the entry under `key`, then releases its child. VESK_NOT_FOUND
// when the key is absent.
vesk_status removeEntry(NodeStore& store, vesk_node container, Entries& entries,
                        std::string_view key) noexcept;

// Takes the pair under `key` out of an indexed sequence: later pairs move
// down one place and the index follows them. Empty when the key is absent.
template <class V, class K, class S>
std::optional<V> eraseKey(OrderedMap<V, K, S>& map, std::string_view key) noexcept {
    const std::size_t p = map.find(key);
    if (p == map.npos) return std::nullopt;
    std::optional<V> taken(std::move(map.entryAt(p).second));
    map.erase(p);
    return taken;
}

}  // namespace vesk
