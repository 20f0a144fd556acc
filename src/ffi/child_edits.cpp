/*
 * Edits the child lists of containers and keeps ownership in step with them. Each removal or
 * replacement saves the old handle, changes the list, and only then passes the handle to
 * releaseChild, which frees it if the container owns it. setEntry either replaces in place or
 * appends through attachNew.
 */
#include "ffi/child_edits.h"

#include <string>

namespace vesk {

namespace {

// A handle stored unchecked (0, beyond the store, free, or another
// container's node) is not this container's to release.
void releaseChild(NodeStore& store, vesk_node container, vesk_node old) noexcept {
    if (store.owns(container, old)) store.releaseNode(old);
}

}  // namespace

vesk_status replaceChild(NodeStore& store, vesk_node container, vesk_node& place, vesk_node child) noexcept {
    const vesk_node old = place;
    // Tested before canAttach, so storing the child already there succeeds whatever that check
    // says of an attached node.
    if (old == child) return VESK_OK;
    if (!store.canAttach(container, child)) return VESK_INVALID;
    place = child;
    store.link(container, child);
    releaseChild(store, container, old);
    return VESK_OK;
}

vesk_status removeItem(NodeStore& store, vesk_node container, Items& items,
                       std::uint64_t pos) noexcept {
    if (pos >= items.size()) return VESK_OUT_OF_RANGE;
    const auto at = items.begin() + static_cast<std::ptrdiff_t>(pos);
    const vesk_node old = *at;
    // With handles 4, 7, 9 and position 1, the list becomes 4, 9 before 7 is released.
    items.erase(at);
    releaseChild(store, container, old);
    return VESK_OK;
}

vesk_status setEntry(NodeStore& store, vesk_node container, Entries& entries,
                     std::string_view key, vesk_node child) {
    const std::size_t p = entries.find(key);
    if (p != Entries::npos) return replaceChild(store, container, entries.entryAt(p).second, child);
    return attachNew(store, container, child, [&] { entries.insertNew(Text::copy(key), child); });
}

vesk_status removeEntry(NodeStore& store, vesk_node container, Entries& entries,
                        std::string_view key) noexcept {
    const std::optional<vesk_node> old = eraseKey(entries, key);
    if (!old) return VESK_NOT_FOUND;
    releaseChild(store, container, *old);
    return VESK_OK;
}

}  // namespace vesk
