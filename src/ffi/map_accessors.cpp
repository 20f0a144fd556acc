// Exported accessors of blocks (maps of keys to child nodes): entries by
// position and by key, and the setters that attach, replace and remove
// children. Keyed tables are not maps here.
#include <string>

#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"
#include "ffi/child_edits.h"

using namespace vesk;

namespace {

const Entries* foundEntries(const vesk_doc* doc, vesk_node map) noexcept {
    const NodeSlot* s = foundKind(doc, map, VESK_KIND_BLOCK);
    return s ? entriesOf(*s) : nullptr;
}

}  // namespace

extern "C" {

VESK_API uint64_t vesk_map_len(const vesk_doc* doc, vesk_node map) {
    const Entries* entries = foundEntries(doc, map);
    return entries ? entries->size() : 0;
}

VESK_API vesk_str vesk_map_key_at(const vesk_doc* doc, vesk_node map, uint64_t pos) {
    const Entries* entries = foundEntries(doc, map);
    return entries && pos < entries->size() ? viewOf(entries->entryAt(pos).first) : emptyView();
}

VESK_API vesk_node vesk_map_value_at(const vesk_doc* doc, vesk_node map, uint64_t pos) {
    const Entries* entries = foundEntries(doc, map);
    return entries && pos < entries->size() ? entries->entryAt(pos).second : 0;
}

VESK_API vesk_node vesk_map_get(const vesk_doc* doc, vesk_node map, const char* key, uint64_t key_len) {
    const Entries* entries = foundEntries(doc, map);
    const std::size_t p = entries ? entries->find(textArg(key, key_len)) : Entries::npos;
    return p != Entries::npos ? entries->entryAt(p).second : 0;
}

VESK_API vesk_node vesk_map_get_or_insert(vesk_doc* doc, vesk_node map, const char* key, uint64_t key_len) {
    const NodeArg arg = checkedKind(doc, map, VESK_KIND_BLOCK);
    if (!arg.slot) return 0;
    const TextArg k = textArg(key, key_len);
    Entries& entries = *entriesOf(*arg.slot);
    const std::size_t p = entries.find(k);
    if (p != Entries::npos) return entries.entryAt(p).second;
    return guarded<vesk_node>(0, [&] {
        // The entry goes in first, holding no node, so that whichever of the
        // two allocations fails, nothing is left behind. The entries live in
        // the block's body, which stays put when allocNode moves the slots.
        entries.insertNew(Text::copy(k), 0);
        vesk_node fresh;
        try {
            fresh = doc->store.allocNode(VESK_KIND_STRING);
        } catch (...) {
            entries.erase(entries.size() - 1);
            throw;
        }
        entries.entryAt(entries.size() - 1).second = fresh;
        doc->store.link(map, fresh);
        return fresh;
    });
}

VESK_API vesk_status vesk_map_set(vesk_doc* doc, vesk_node map, const char* key, uint64_t key_len, vesk_node child) {
    const NodeArg arg = checkedKind(doc, map, VESK_KIND_BLOCK, VESK_WRONG_KIND);
    if (!arg.slot) return arg.status;
    Entries& entries = *entriesOf(*arg.slot);
    return guarded(VESK_INVALID, [&] { return setEntry(doc->store, map, entries, textArg(key, key_len), child); });
}

VESK_API vesk_status vesk_map_remove(vesk_doc* doc, vesk_node map, const char* key, uint64_t key_len) {
    const NodeArg arg = checkedKind(doc, map, VESK_KIND_BLOCK, VESK_WRONG_KIND);
    return arg.slot ? removeEntry(doc->store, map, *entriesOf(*arg.slot), textArg(key, key_len)) : arg.status;
}

}  // extern "C"
