#include "store/node_store.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <stdexcept>

#include "base/compiler_hints.h"

namespace vesk {

namespace {

template <class Body>
Body* bodyAs(NodeSlot& s) noexcept {
    return static_cast<Body*>(s.body);
}

template <class Body>
void endBody(NodeSlot& s) noexcept {
    if (s.arenaBody) {
        bodyAs<Body>(s)->~Body();
    } else {
        delete bodyAs<Body>(s);
    }
}

}  // namespace

const Text NodeSlot::kNoText;

void NodeSlot::clearPayload() noexcept {
    switch (kind) {
        case VESK_KIND_BLOCK: endBody<BlockBody>(*this); break;
        case VESK_KIND_ARRAY: endBody<ArrayBody>(*this); break;
        case VESK_KIND_TABLE: endBody<TableBody>(*this); break;
        case VESK_KIND_KEYED_TABLE: endBody<KeyedTableBody>(*this); break;
        case VESK_KIND_ROW: endBody<RowBody>(*this); break;
        default: text_.~Text(); break;
    }
}

// The moved-from slot is left free, holding the empty text.
NodeSlot::NodeSlot(NodeSlot&& other) noexcept
    : parent(other.parent),
      kind(other.kind),
      commented(other.commented),
      arenaBody(other.arenaBody) {
    if (hasBodyKind(kind)) {
        body = other.body;
        other.kind = VESK_KIND_NONE;
        other.commented = false;
        other.arenaBody = false;
        new (&other.text_) Text();
    } else {
        new (&text_) Text(std::move(other.text_));
    }
}

NodeSlot& NodeSlot::operator=(NodeSlot&& other) noexcept {
    if (this != &other) {
        this->~NodeSlot();
        new (this) NodeSlot(std::move(other));
    }
    return *this;
}

Entries* entriesOf(NodeSlot& s) noexcept {
    switch (s.kind) {
        case VESK_KIND_BLOCK: return &bodyAs<BlockBody>(s)->entries;
        case VESK_KIND_KEYED_TABLE: return &bodyAs<KeyedTableBody>(s)->entries;
        default: return nullptr;
    }
}
Items* itemsOf(NodeSlot& s) noexcept {
    switch (s.kind) {
        case VESK_KIND_ARRAY: return &bodyAs<ArrayBody>(s)->items;
        case VESK_KIND_TABLE: return &bodyAs<TableBody>(s)->items;
        default: return nullptr;
    }
}
Text* headerCommentOf(NodeSlot& s) noexcept {
    switch (s.kind) {
        case VESK_KIND_ARRAY: return &bodyAs<ArrayBody>(s)->headerComment;
        case VESK_KIND_TABLE: return &bodyAs<TableBody>(s)->headerComment;
        case VESK_KIND_KEYED_TABLE: return &bodyAs<KeyedTableBody>(s)->headerComment;
        default: return nullptr;
    }
}
Columns* columnsOf(NodeSlot& s) noexcept {
    switch (s.kind) {
        case VESK_KIND_TABLE: return &bodyAs<TableBody>(s)->columns;
        case VESK_KIND_KEYED_TABLE: return &bodyAs<KeyedTableBody>(s)->columns;
        default: return nullptr;
    }
}
Cells* cellsOf(NodeSlot& s) noexcept {
    return s.kind == VESK_KIND_ROW ? &bodyAs<RowBody>(s)->cells : nullptr;
}
vesk_node* ancestorOf(NodeSlot& s) noexcept {
    switch (s.kind) {
        case VESK_KIND_BLOCK: return &bodyAs<BlockBody>(s)->ancestor;
        case VESK_KIND_ARRAY: return &bodyAs<ArrayBody>(s)->ancestor;
        case VESK_KIND_TABLE: return &bodyAs<TableBody>(s)->ancestor;
        case VESK_KIND_KEYED_TABLE: return &bodyAs<KeyedTableBody>(s)->ancestor;
        default: return nullptr;
    }
}
const Entries* entriesOf(const NodeSlot& s) noexcept { return entriesOf(const_cast<NodeSlot&>(s)); }
const Items* itemsOf(const NodeSlot& s) noexcept { return itemsOf(const_cast<NodeSlot&>(s)); }
const Text* headerCommentOf(const NodeSlot& s) noexcept { return headerCommentOf(const_cast<NodeSlot&>(s)); }
const Columns* columnsOf(const NodeSlot& s) noexcept { return columnsOf(const_cast<NodeSlot&>(s)); }
const Cells* cellsOf(const NodeSlot& s) noexcept { return cellsOf(const_cast<NodeSlot&>(s)); }
const vesk_node* ancestorOf(const NodeSlot& s) noexcept { return ancestorOf(const_cast<NodeSlot&>(s)); }

namespace {

// A new body of type Body, in `arena` when given. Throws std::bad_alloc.
template <class Body>
Body* newBody(TextArena* arena) {
    return arena ? new (arena->allocate(sizeof(Body))) Body() : new Body();
}
// The same for a container listed by `parent`, its ancestor link.
template <class Body>
void* newContainerBody(TextArena* arena, vesk_node parent) {
    Body* body = newBody<Body>(arena);
    body->ancestor = parent;
    return body;
}

// A new body for a node of `kind`, a kind that has one, listed by `parent`
// (0 for none). Throws std::bad_alloc.
void* makeBody(std::uint8_t kind, TextArena* arena, vesk_node parent) {
    switch (kind) {
        case VESK_KIND_BLOCK: return newContainerBody<BlockBody>(arena, parent);
        case VESK_KIND_ARRAY: return newContainerBody<ArrayBody>(arena, parent);
        case VESK_KIND_TABLE: return newContainerBody<TableBody>(arena, parent);
        case VESK_KIND_KEYED_TABLE: return newContainerBody<KeyedTableBody>(arena, parent);
        default: return newBody<RowBody>(arena);
    }
}

}  // namespace

void NodeSlot::becomeNode(std::uint8_t kind, void* freshBody, bool inArena) noexcept {
    if (freshBody) {
        text_.~Text();  // the empty text: nothing to free
        body = freshBody;
        arenaBody = inArena;
    }
    this->kind = kind;
}

namespace {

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
    grow(kFirstPageStart);
    new (&at(0)) NodeSlot();  // slot 0, never used
    size_ = 1;
    root_ = allocNode(VESK_KIND_BLOCK);
}

NodeStore::NodeStore(ForBulk bulk) {
    grow(std::max(kFirstPageStart, bulk.slots));
    new (&at(0)) NodeSlot();
    size_ = 1;
    root_ = allocKeptNode(VESK_KIND_BLOCK);
}

std::size_t NodeStore::StartRoom::bytes() const noexcept {
    return slots * sizeof(NodeSlot) + nodeBytes + textBytes;
}

// Measured on the generated configurations of the benchmarks: a node per
// 16 bytes or more of text (slotsToRead), nodes' bodies and lists about 1.5
// bytes per byte; texts too long to be held inline take at most about a
// byte per byte with their NULs. The room stays under 128 KB, below which
// glibc serves a block from its heap rather than mapping fresh pages; the
// arenas grow in chunks beyond it.
NodeStore::StartRoom NodeStore::startRoomToRead(std::size_t bytes) noexcept {
    StartRoom room;
    room.slots = std::min(kPageSize, slotsToRead(bytes));
    room.nodeBytes = std::min<std::size_t>((bytes * 3 / 2 + 256 + 7) & ~std::size_t(7), 64 << 10);
    room.textBytes = std::min<std::size_t>(bytes + bytes / 8 + 64, 32 << 10);
    return room;
}

NodeStore::NodeStore(ForBulk, const StartRoom& sizes, void* room) {
    char* at = static_cast<char*>(room);
    NodeSlot* const slots = reinterpret_cast<NodeSlot*>(at);
    at += sizes.slots * sizeof(NodeSlot);
    nodeArena_.lend(at, sizes.nodeBytes);
    pages_.borrow(nodeArena_.allocate(sizeof(SlotPage)), 1);
    pages_.emplace_back(SlotPage::Borrowed{}, slots);
    capacity_ = sizes.slots;
    textArena_.lend(at + sizes.nodeBytes, sizes.textBytes);
    new (&this->at(0)) NodeSlot();
    size_ = 1;
    root_ = allocKeptNode(VESK_KIND_BLOCK);
}

// A store built in bulk frees the indexes it listed and leaves its slots
// unvisited: their bodies, lists and texts are all in the arenas, and the
// shared names' too. Any other ends every slot it made.
NodeStore::~NodeStore() {
    if (builtInBulk_) {
        for (const BulkIndex& index : bulkIndexes_) index.drop(index.map);
        sharedNames_.clear();
    } else {
        for (std::size_t h = 0; h < size_; ++h) at(static_cast<vesk_node>(h)).~NodeSlot();
    }
}

NodeStore::SlotPage::SlotPage(std::size_t count)
    : slots_(std::allocator<NodeSlot>().allocate(count)), count_(count) {}

NodeStore::SlotPage::~SlotPage() {
    if (slots_ && count_ != 0) std::allocator<NodeSlot>().deallocate(slots_, count_);
}

void NodeStore::grow(std::size_t wanted) {
    if (pages_.size() == 1 && capacity_ < kPageSize) {
        // The first page grows in place of itself, its slots moved over.
        const std::size_t grown = std::min(kPageSize, std::max(wanted, capacity_ * 2));
        SlotPage page(grown);
        std::uninitialized_move(pages_[0].get(), pages_[0].get() + size_, page.get());
        std::destroy_n(pages_[0].get(), size_);
        pages_[0] = std::move(page);
        capacity_ = grown;
        return;
    }
    const std::size_t size = pages_.empty() ? std::max(wanted, kFirstPageStart) : kPageSize;
    pages_.reserve(pages_.size() + 1);  // before the page: a failure leaves nothing to undo
    pages_.emplace_back(std::min(size, kPageSize));
    capacity_ += std::min(size, kPageSize);
}

void NodeStore::reserve(std::size_t slots) {
    if (slots <= capacity_) return;
    // Whole pages for all but the first, so count the pages first and take
    // room for their pointers before any page, to fail with nothing changed.
    pages_.reserve((slots + kPageSize - 1) / kPageSize);
    while (capacity_ < slots) grow(slots);
}

vesk_node NodeStore::makeNode(std::uint8_t kind, TextArena* arena, vesk_node parent) {
    // Everything that may fail comes before the slot changes.
    if (freeHead_ == 0 && size_ == capacity_) grow(size_ + 1);
    void* body = hasBodyKind(kind) ? makeBody(kind, arena, parent) : nullptr;
    vesk_node h;
    if (freeHead_ == 0) {
        h = static_cast<vesk_node>(size_++);  // never used: made here, empty
        new (&at(h)) NodeSlot();
    } else {
        h = freeHead_;
        freeHead_ = at(h).parent;
        --freeCount_;
        // Drops whatever comment was set on the free slot since its release.
        resetSlot(h);
    }
    NodeSlot& s = at(h);
    s.becomeNode(kind, body, arena != nullptr);
    s.parent = parent;
    return h;
}

void NodeStore::renumber(std::vector<vesk_node>& newHandle, CommentTable& room) noexcept {
    const auto renamed = [&](vesk_node h) { return newHandle[h]; };
    for (vesk_node h = 1; h < size_; ++h) {
        NodeSlot& s = at(h);
        s.parent = renamed(s.parent);
        if (vesk_node* up = ancestorOf(s)) *up = s.parent;
        if (Entries* entries = entriesOf(s)) {
            auto& pairs = entries->entries();
            for (auto& pair : pairs) pair.second = renamed(pair.second);
            if (s.kind == VESK_KIND_BLOCK) {
                std::sort(pairs.begin(), pairs.end(),
                          [](const auto& x, const auto& y) { return x.second < y.second; });
                entries->reindex();
            }
        } else if (Items* items = itemsOf(s)) {
            for (vesk_node& item : *items) item = renamed(item);
        }
    }
    at(root_).commented = false;
    comments_.moveInto(room, [&](vesk_node h) { return h == root_ ? 0 : renamed(h); });
    comments_.swap(room);
    root_ = renamed(root_);
    // Cycle by cycle: each exchange puts one node in its place for good.
    // A slot's bytes move as they are: it holds a body pointer or a text,
    // a link and flags, and nothing points at the slot itself. The slots of
    // a cycle lie anywhere in the store, each found from the last: `ahead`
    // walks the cycle kAhead slots before the exchanges and has their slots
    // read in meanwhile, so that the exchanges do not wait for each in turn
    // (ordering the benchmark's 20 MB document spent two thirds of this
    // function waiting on those reads).
    constexpr int kAhead = 16;
    for (vesk_node h = 1; h < size_; ++h) {
        vesk_node ahead = newHandle[h];
        for (int i = 0; i < kAhead && ahead != h; ++i) {
            VESK_PREFETCH(&at(ahead));
            ahead = newHandle[ahead];
        }
        while (newHandle[h] != h) {
            if (ahead != h) {
                VESK_PREFETCH(&at(ahead));
                ahead = newHandle[ahead];
            }
            const vesk_node to = newHandle[h];
            alignas(NodeSlot) unsigned char held[sizeof(NodeSlot)];
            std::memcpy(held, static_cast<void*>(&at(to)), sizeof(NodeSlot));
            std::memcpy(static_cast<void*>(&at(to)), static_cast<void*>(&at(h)), sizeof(NodeSlot));
            std::memcpy(static_cast<void*>(&at(h)), held, sizeof(NodeSlot));
            std::swap(newHandle[h], newHandle[to]);
        }
    }
}

std::vector<vesk_node> NodeStore::freeSlots() const {
    std::vector<vesk_node> out(freeCount_);
    vesk_node h = freeHead_;
    for (std::size_t i = freeCount_; i-- > 0;) {
        out[i] = h;
        h = slotAt(h)->parent;
    }
    return out;
}

const Text NodeStore::kNoComment;

RowNames& NodeStore::newSharedNames(std::size_t count) {
    void* at = nodeArena_.allocate(sizeof(SharedNames::Link));
    auto* link = new (at) SharedNames::Link{RowNames(true), sharedNames_.last};
    sharedNames_.last = link;
    keepRoom(link->names.map(), count);  // on failure the names stay, empty, until the store goes
    return link->names;
}

NodeStore::SharedNames::~SharedNames() {
    for (Link* link = last; link; link = link->previous) link->names.~RowNames();
}

Text NodeStore::keepLong(std::string_view text) {
    if (text.size() > Text::kMaxSize) throw std::length_error("text too long");
    const std::size_t prefix = Text::prefixFor(text.size());
    char* at = textArena_.reserve(prefix + text.size());
    Text::writePrefix(at, text.size());
    std::memcpy(at + prefix, text.data(), text.size());
    return Text::borrowing(textArena_.commit(prefix + text.size()).substr(prefix));
}

void NodeStore::resetSlot(vesk_node h) noexcept {
    NodeSlot& s = at(h);
    if (s.commented) comments_.erase(h);
    s = NodeSlot{};
}

void NodeStore::setComment(vesk_node h, Text text) {
    NodeSlot& s = at(h);
    if (text.empty()) {
        if (s.commented) comments_.erase(h);
        s.commented = false;
    } else {
        comments_.set(h, std::move(text));  // leaves the table as it was if it throws
        s.commented = true;
    }
}

void NodeStore::addNewComments(CommentTable::Entry* comments, std::size_t count) {
    comments_.addNew(comments, count);
    for (std::size_t i = 0; i < count; ++i) at(comments[i].handle).commented = true;
}

void NodeStore::adoptComments(CommentTable::Entry* list, std::size_t capacity, std::size_t count) {
    comments_.adopt(list, capacity, count, [this](vesk_node h) { at(h).commented = true; });
}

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
        NodeSlot& s = at(cur);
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
            reverseChildren(at(next));
            cur = next;
            continue;
        }
        const vesk_node parent = s.parent;
        resetSlot(cur);
        s.parent = freeHead_;
        freeHead_ = cur;
        ++freeCount_;
        if (cur == h) return;
        dropLastChild(at(parent));
        cur = parent;
    }
}

// Ancestor links. For every live container, `ancestor` is 0 exactly when the
// container has no parent, and otherwise names a node on its chain of parent
// links; so following them from any container ends at the top of its tree.
// Every node on such a chain is a container (only containers list nodes), so
// strings and rows need no link. This holds because:
// - link gives a parentless container its new parent as parent and as
//   ancestor;
// - topOf replaces links by the top, an ancestor of every node it passes;
// - parent links change in no other way: a node leaves its container only by
//   being released, and releasing a node releases every node whose parent
//   chain passes through it (each container lists the nodes that name it).
//   A link into a released subtree can only be held by a node of that
//   subtree, so no live node keeps a link to a freed slot, and a reused
//   slot, given a fresh body, is named by none.
// Cost: topOf compresses the path it walks, so after a check the container
// points straight at the top and the attached node hangs just below it; as
// with path compression in union-find, a check costs O(log n) amortised.

// `h` is a live container.
vesk_node NodeStore::topOf(vesk_node h) noexcept {
    vesk_node top = h;
    for (vesk_node up; (up = *ancestorOf(at(top))) != 0;) top = up;
    while (h != top) {
        vesk_node& link = *ancestorOf(at(h));
        h = link;
        link = top;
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
        if (vesk_node* up = ancestorOf(*c)) *up = container;
    }
}

}  // namespace vesk
