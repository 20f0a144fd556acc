/*
 * Looks at a NodeStore in two ways. describeStore turns the slots and the free list into text, so
 * that two stores can be compared as strings, handle numbers included. storeProblems checks the
 * rules that tie slots together: free list, root, key lookup, parent links and ancestor links. It
 * returns the first breach it meets, or an empty string.
 */
#include "support/store_check.h"

#include <set>
#include <sstream>

namespace vesk::test {

namespace {

// Looking up the key at each position must lead back to that position. This catches duplicates
// too: with the same key at 0 and 2, find can return only one of them, so the other is reported.
template <class V, class K, class S>
std::string indexProblem(const OrderedMap<V, K, S>& map, vesk_node owner) {
    for (std::size_t p = 0; p < map.size(); ++p) {
        const std::string_view key = map.entryAt(p).first;
        if (map.find(key) != p) {
            return "slot " + std::to_string(owner) + ": key '" + std::string(key) + "' not indexed at " +
                   std::to_string(p);
        }
    }
    return {};
}

// A row's names are found where they stand, one name for each value.
std::string indexProblem(const Cells& cells, vesk_node owner) {
    // A row without a names list counts as having no names, which is right only if it has no
    // values either.
    if (cells.size() != (cells.names() ? cells.names()->size() : 0)) {
        return "slot " + std::to_string(owner) + ": names and values differ in number";
    }
    for (std::size_t p = 0; p < cells.size(); ++p) {
        const std::string_view name = cells.nameAt(p);
        if (cells.find(name) != p) {
            return "slot " + std::to_string(owner) + ": name '" + std::string(name) + "' not found at " +
                   std::to_string(p);
        }
    }
    return {};
}

// Children in stored order, from keyed entries or from plain items; a slot with neither gives an
// empty list.
std::vector<vesk_node> childrenOf(const NodeSlot& s) {
    std::vector<vesk_node> out;
    if (const auto* e = entriesOf(s)) {
        for (const auto& [key, child] : *e) out.push_back(child);
    } else if (const auto* i = itemsOf(s)) {
        out.assign(i->begin(), i->end());
    }
    return out;
}

}  // namespace

std::string describeStore(const NodeStore& store) {
    std::ostringstream out;
    // Starts at 1 because handle 0 names no node; it stands for "no parent".
    for (vesk_node h = 1; h < store.slotCount(); ++h) {
        const NodeSlot& s = *store.slotAt(h);
        out << h << ": kind " << int(s.kind);
        if (s.kind != VESK_KIND_NONE) out << " parent " << s.parent;  // of a free slot: the free list's link
        out << " comment '" << store.comment(h) << "'";
        if (s.kind == VESK_KIND_STRING) out << " text '" << s.text() << "'";
        if (const auto* hc = headerCommentOf(s)) out << " header '" << *hc << "'";
        if (const auto* cols = columnsOf(s)) {
            out << " columns";
            for (const auto& c : *cols) out << " '" << c << "'";
        }
        if (const auto* e = entriesOf(s)) {
            out << " entries";
            for (const auto& [key, child] : *e) out << " '" << key << "'=" << child;
        }
        if (const auto* i = itemsOf(s)) {
            out << " items";
            for (vesk_node child : *i) out << ' ' << child;
        }
        if (const auto* cells = cellsOf(s)) {
            out << " cells";
            for (const auto& [col, value] : *cells) out << " '" << col << "'='" << value << "'";
        }
        out << '\n';
    }
    out << "free";
    // The order of the free list is part of the text, so stores that differ only in that order are
    // described differently.
    for (vesk_node h : store.freeSlots()) out << ' ' << h;
    return out.str();
}

std::string storeProblems(const NodeStore& store) {
    const std::size_t n = store.slotCount();
    if (n == 0) return "no slot 0";
    // Filled first, because the next loop needs the whole set to tell a free slot from a lost one.
    std::set<vesk_node> free;
    for (vesk_node h : store.freeSlots()) {
        if (h == 0 || h >= n) return "free list names slot " + std::to_string(h);
        if (!free.insert(h).second) return "slot " + std::to_string(h) + " listed twice as free";
        const NodeSlot& s = *store.slotAt(h);
        if (s.kind != VESK_KIND_NONE || !s.text().empty()) {
            return "free slot " + std::to_string(h) + " is not empty";
        }
    }
    for (vesk_node h = 1; h < n; ++h) {
        const NodeSlot& s = *store.slotAt(h);
        // Each slot from 1 up is either live or on the free list; an empty slot that is not listed
        // could never be used again.
        if (s.kind == VESK_KIND_NONE && !free.count(h)) return "slot " + std::to_string(h) + " lost";
    }
    const NodeSlot* root = store.slotAt(store.root());
    // Later checks take the root as a live block at the top of the tree, with no parent.
    if (!root || root->kind != VESK_KIND_BLOCK || root->parent != 0) return "bad root";

    for (vesk_node h = 1; h < n; ++h) {
        const NodeSlot& s = *store.slotAt(h);
        if (s.kind == VESK_KIND_NONE) continue;
        if (const auto* e = entriesOf(s)) {
            if (std::string p = indexProblem(*e, h); !p.empty()) return p;
        }
        if (const auto* c = cellsOf(s)) {
            if (std::string p = indexProblem(*c, h); !p.empty()) return p;
        }
        // The root and free-standing nodes have parent 0, so no container has to list them.
        if (s.parent != 0) {
            const NodeSlot* parent = store.slotAt(s.parent);
            if (!parent || !isContainerKind(parent->kind)) {
                return "slot " + std::to_string(h) + " has a parent that is no container";
            }
            // Twice is possible: a container may keep a handle stored while
            // it named no live node, and attach the node later made in that
            // slot. Releasing still frees it once: by the second listing the
            // slot is free and no longer the container's.
            bool listed = false;
            for (vesk_node child : childrenOf(*parent)) listed = listed || child == h;
            if (!listed) return "slot " + std::to_string(h) + " not listed by its parent";
        }
        // Only containers keep an ancestor link; the walk up checks every
        // node for cycles all the same.
        const vesk_node* link = ancestorOf(s);
        std::size_t steps = 0;
        // A node without a link, or with link 0, has nothing to find. Starting from true in the
        // first case also keeps the loop from reading through a null link, since || stops at a
        // true left side.
        bool ancestorFound = !link || *link == 0;
        for (vesk_node up = s.parent; store.slotAt(up); up = store.slotAt(up)->parent) {
            // There are only n slots, so a walk of more than n steps must have met some slot
            // twice.
            if (++steps > n) return "slot " + std::to_string(h) + " is its own ancestor";
            ancestorFound = ancestorFound || up == *link;
        }
        // The link must be 0 exactly when the parent is 0, and otherwise must name a node met on
        // the way up. For a parent chain 7, 4, 1 the link may be 7, 4 or 1, but neither 0 nor 5.
        // When link is null both parts are false, so the message below never reads through it.
        if ((link && (*link == 0) != (s.parent == 0)) || !ancestorFound) {
            return "slot " + std::to_string(h) + " has ancestor link " + std::to_string(*link) +
                   ", not one of its ancestors";
        }
    }
    return {};
}

}  // namespace vesk::test
