#include "store/node_store.h"

#include <algorithm>

namespace vesk {

OrderedMap<vesk_node>* entriesOf(NodeSlot& s) noexcept {
    if (!s.body) return nullptr;
    if (auto* b = std::get_if<BlockBody>(s.body.get())) return &b->entries;
    if (auto* k = std::get_if<KeyedTableBody>(s.body.get())) return &k->entries;
    return nullptr;
}
std::vector<vesk_node>* itemsOf(NodeSlot& s) noexcept {
    if (!s.body) return nullptr;
    if (auto* a = std::get_if<ArrayBody>(s.body.get())) return &a->items;
    if (auto* t = std::get_if<TableBody>(s.body.get())) return &t->items;
    return nullptr;
}
std::string* headerCommentOf(NodeSlot& s) noexcept {
    if (!s.body) return nullptr;
    if (auto* a = std::get_if<ArrayBody>(s.body.get())) return &a->headerComment;
    if (auto* t = std::get_if<TableBody>(s.body.get())) return &t->headerComment;
    if (auto* k = std::get_if<KeyedTableBody>(s.body.get())) return &k->headerComment;
    return nullptr;
}
std::vector<std::string>* columnsOf(NodeSlot& s) noexcept {
    if (!s.body) return nullptr;
    if (auto* t = std::get_if<TableBody>(s.body.get())) return &t->columns;
    if (auto* k = std::get_if<KeyedTableBody>(s.body.get())) return &k->columns;
    return nullptr;
}
OrderedMap<std::string>* cellsOf(NodeSlot& s) noexcept {
    if (!s.body) return nullptr;
    if (auto* r = std::get_if<RowBody>(s.body.get())) return &r->cells;
    return nullptr;
}
const OrderedMap<vesk_node>* entriesOf(const NodeSlot& s) noexcept { return entriesOf(const_cast<NodeSlot&>(s)); }
const std::vector<vesk_node>* itemsOf(const NodeSlot& s) noexcept { return itemsOf(const_cast<NodeSlot&>(s)); }
const std::string* headerCommentOf(const NodeSlot& s) noexcept { return headerCommentOf(const_cast<NodeSlot&>(s)); }
const std::vector<std::string>* columnsOf(const NodeSlot& s) noexcept { return columnsOf(const_cast<NodeSlot&>(s)); }
const OrderedMap<std::string>* cellsOf(const NodeSlot& s) noexcept { return cellsOf(const_cast<NodeSlot&>(s)); }

namespace {

std::unique_ptr<NodeBody> makeBody(std::uint8_t kind) {
    switch (kind) {
        case VESK_KIND_BLOCK: return std::make_unique<NodeBody>(std::in_place_type<BlockBody>);
        case VESK_KIND_ARRAY: return std::make_unique<NodeBody>(std::in_place_type<ArrayBody>);
        case VESK_KIND_TABLE: return std::make_unique<NodeBody>(std::in_place_type<TableBody>);
        case VESK_KIND_KEYED_TABLE: return std::make_unique<NodeBody>(std::in_place_type<KeyedTableBody>);
        case VESK_KIND_ROW: return std::make_unique<NodeBody>(std::in_place_type<RowBody>);
        default: return nullptr;
    }
}

// Number of child handles a container lists (entries or items).
std::size_t childCount(const NodeSlot& s) noexcept {
    if (auto* e = entriesOf(s)) return e->size();
    if (auto* i = itemsOf(s)) return i->size();
    return 0;
}
vesk_node lastChild(NodeSlot& s) noexcept {
    if (auto* e = entriesOf(s)) return e->entries().back().second;
    return itemsOf(s)->back();
}
void dropLastChild(NodeSlot& s) noexcept {
    if (auto* e = entriesOf(s)) {
        e->entries().pop_back();
    } else {
        itemsOf(s)->pop_back();
    }
}
// Reverses the child list so that taking from the back visits sequence order.
// The slot is about to be released, so its key index may go stale.
void reverseChildren(NodeSlot& s) noexcept {
    if (auto* e = entriesOf(s)) {
        std::reverse(e->entries().begin(), e->entries().end());
    } else if (auto* i = itemsOf(s)) {
        std::reverse(i->begin(), i->end());
    }
}

}  // namespace

NodeStore::NodeStore() {
    slots_.reserve(8);
    freeList_.reserve(8);
    slots_.emplace_back();
    root_ = allocNode(VESK_KIND_BLOCK);
}

vesk_node NodeStore::allocNode(std::uint8_t kind) {
    std::unique_ptr<NodeBody> body = makeBody(kind);
    vesk_node h;
    if (freeList_.empty()) {
        if (slots_.size() == slots_.capacity()) {
            const std::size_t grown = slots_.size() * 2;
            freeList_.reserve(grown);
            slots_.reserve(grown);
        }
        h = static_cast<vesk_node>(slots_.size());
        slots_.emplace_back();
    } else {
        h = freeList_.back();
        freeList_.pop_back();
    }
    NodeSlot& s = slots_[h];
    // A comment may have been set on the free slot since its release.
    resetSlot(s);
    s.kind = kind;
    s.body = std::move(body);
    return h;
}

void NodeStore::resetSlot(NodeSlot& s) noexcept { s = NodeSlot{}; }

void NodeStore::releaseNode(vesk_node h) noexcept {
    NodeSlot* top = slotAt(h);
    if (!top || top->kind == VESK_KIND_NONE) return;
    // Post-order walk guided by the parent links, so it needs no stack: on
    // entering a node its child list is reversed, its children are then
    // taken from the back (sequence order), and a node whose list is
    // exhausted is freed and left for its parent.
    reverseChildren(*top);
    vesk_node cur = h;
    for (;;) {
        NodeSlot& s = slots_[cur];
        vesk_node next = 0;
        while (childCount(s) != 0) {
            const vesk_node child = lastChild(s);
            if (owns(cur, child)) {
                next = child;
                break;
            }
            dropLastChild(s);  // stored unchecked: not ours to free
        }
        if (next != 0) {
            reverseChildren(slots_[next]);
            cur = next;
            continue;
        }
        const vesk_node parent = s.parent;
        resetSlot(s);
        freeList_.push_back(cur);  // capacity covers every slot: cannot throw
        if (cur == h) return;
        dropLastChild(slots_[parent]);
        cur = parent;
    }
}

// Ancestor links. For every live node, `ancestor` is 0 exactly when the node
// has no parent, and otherwise names a node on its chain of parent links; so
// following them from any node ends at the top of its tree. This holds
// because:
// - link gives a parentless node its container as parent and as ancestor;
// - topOf replaces links by the top, an ancestor of every node it passes;
// - parent links change in no other way: a node leaves its container only by
//   being released, and releasing a node releases every node whose parent
//   chain passes through it (each container lists the nodes that name it).
//   A link into a released subtree can only be held by a node of that
//   subtree, so no live node keeps a link to a freed slot, and a reused
//   slot, reset to no links, is named by none.
// Cost: topOf compresses the path it walks, so after a check the container
// points straight at the top and the attached node hangs just below it; as
// with path compression in union-find, a check costs O(log n) amortised.

vesk_node NodeStore::topOf(vesk_node h) noexcept {
    vesk_node top = h;
    while (slots_[top].ancestor != 0) top = slots_[top].ancestor;
    while (slots_[h].ancestor != 0) {
        const vesk_node next = slots_[h].ancestor;
        slots_[h].ancestor = top;
        h = next;
    }
    return top;
}

bool NodeStore::canAttach(vesk_node container, vesk_node child) noexcept {
    const NodeSlot* c = slotAt(child);
    if (!c || c->kind == VESK_KIND_NONE) return true;  // stored unchecked
    if (child == root_ || c->parent != 0 || child == container) return false;
    // A node that lists no children is nobody's ancestor; skipping the walk
    // keeps attaching leaves constant time.
    if (childCount(*c) == 0) return true;
    // The child has no parent, so it is the top of its own tree: it is an
    // ancestor of the container exactly when it tops the container's tree.
    return topOf(container) != child;
}

void NodeStore::link(vesk_node container, vesk_node child) noexcept {
    NodeSlot* c = slotAt(child);
    if (c && c->kind != VESK_KIND_NONE) {
        c->parent = container;
        c->ancestor = container;
    }
}

}  // namespace vesk
