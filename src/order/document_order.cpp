#include "order/document_order.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "order/entry_order.h"
#include "order/in_place_order.h"
#include "store/shared_row_names.h"
#include "text/export_rules.h"

namespace vesk {

namespace {

// A block entry waiting to be copied, with what its place in the order
// depends on.
struct SortedEntry {
    std::string_view key;
    const Text* keyText;  // the key as the old store holds it
    const NodeSlot* owned;  // the child's slot when the block owns it, else null
    vesk_node child;
    float weight;
    bool readsAsString;
};

// Copies the old store into a fresh one, a node before its children and
// children in their new order, so that handles come out in document order.
// Every child is allocated, listed and linked before it is filled.
class Rebuilder {
public:
    Rebuilder(const NodeStore& from, NodeStore& to, const WeightTable* weights) noexcept
        : from_(from), to_(to), weights_(weights) {}

    void run();

private:
    // A block or array of the old store whose children are still being
    // copied into its new node. A block's children wait, sorted, in
    // `sorted_` from `base` on; an array's are read from its items, and its
    // `base` is where `sorted_` ended when it was opened.
    struct Frame {
        vesk_node from;
        vesk_node to;
        std::size_t next;
        std::size_t count;
        std::size_t base;
        bool block;
    };

    NodeSlot& target(vesk_node h) noexcept { return *to_.slotAt(h); }

    void openBlock(vesk_node from, vesk_node to);
    void openArray(vesk_node from, vesk_node to);
    void fill(vesk_node to, vesk_node from, const NodeSlot* owned);
    void copyRow(vesk_node to, vesk_node from, const NodeSlot& row, SharedRowNames& names);
    // Gives `to` a copy of the comment of the old slot `from`.
    void copyComment(vesk_node to, vesk_node from);
    void fillTable(vesk_node to, vesk_node from, const NodeSlot& s);
    void fillKeyedTable(vesk_node to, vesk_node from, const NodeSlot& s);
    void setColumns(vesk_node to, const NodeSlot& firstRow);

    // A new node of the kind the child reads as, listed under `key` in the
    // keyed container `parent` or last in the sequence `parent`.
    vesk_node addEntry(vesk_node parent, const Text& key, std::uint8_t kind) {
        Text ownKey = to_.carry(key);  // made before the node exists
        const vesk_node h = to_.allocKeptChild(kind, parent);
        entriesOf(target(parent))->insertNew(std::move(ownKey), h);
        return h;
    }
    vesk_node addItem(vesk_node parent, std::uint8_t kind) {
        const vesk_node h = to_.allocKeptChild(kind, parent);
        itemsOf(target(parent))->push_back(h);
        return h;
    }

    static std::uint8_t newKind(const NodeSlot* owned) noexcept {
        return readsAsContainer(owned) ? owned->kind : std::uint8_t(VESK_KIND_STRING);
    }

    const NodeStore& from_;
    NodeStore& to_;
    const WeightTable* weights_;
    std::vector<Frame> stack_;
    std::vector<SortedEntry> sorted_;  // the waiting entries of every open block, innermost last
    // The comments of the nodes made, given to the new store all at once at
    // the end, which is much faster than one by one.
    std::vector<CommentTable::Entry> comments_;
};

void Rebuilder::run() {
    openBlock(from_.root(), to_.root());
    // Depth first: the top frame's next child is copied, and a container
    // child's frame, pushed by fill, is finished before its next sibling.
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        if (f.next == f.count) {
            sorted_.resize(f.base);  // the block's waiting entries are done
            stack_.pop_back();
            continue;
        }
        const std::size_t pos = f.next++;
        const vesk_node parent = f.to;
        if (f.block) {
            const SortedEntry e = sorted_[f.base + pos];
            fill(addEntry(parent, *e.keyText, newKind(e.owned)), e.child, e.owned);
        } else {
            const vesk_node child = (*itemsOf(*from_.slotAt(f.from)))[pos];
            const NodeSlot* owned = ownedChild(from_, f.from, child);
            fill(addItem(parent, newKind(owned)), child, owned);
        }
    }
    to_.addNewComments(comments_.data(), comments_.size());
}

// The block's entries wait in their new order: values that read as strings
// first, then by key bytes (natural); or heavier first, then by key bytes.
// Keys within a block are unique, so no two entries tie.
void Rebuilder::openBlock(vesk_node from, vesk_node to) {
    const Entries& entries = *entriesOf(*from_.slotAt(from));
    if (entries.empty()) return;
    to_.keepRoom(*entriesOf(target(to)), entries.size());
    const std::size_t base = sorted_.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, child] = entries.entryAt(i);
        const NodeSlot* owned = ownedChild(from_, from, child);
        sorted_.push_back(SortedEntry{key, &key, owned, child, weights_ ? weights_->weightOf(key) : 0.0f,
                                      !readsAsContainer(owned)});
    }
    const auto first = sorted_.begin() + static_cast<std::ptrdiff_t>(base);
    sortInDocumentOrder(first, sorted_.end(), weights_ != nullptr);
    stack_.push_back(Frame{from, to, 0, entries.size(), base, true});
}

void Rebuilder::openArray(vesk_node from, vesk_node to) {
    const Items& items = *itemsOf(*from_.slotAt(from));
    if (items.empty()) return;
    to_.keepRoom(*itemsOf(target(to)), items.size());
    stack_.push_back(Frame{from, to, 0, items.size(), sorted_.size(), false});
}

// Fills the new node `to` from the old node `from`, which its container owns
// when `owned` is set; a child not owned stays the empty string it was made.
void Rebuilder::fill(vesk_node to, vesk_node from, const NodeSlot* owned) {
    if (!owned) return;
    copyComment(to, from);
    switch (owned->kind) {
        case VESK_KIND_STRING: target(to).text() = to_.carry(owned->text()); break;
        case VESK_KIND_BLOCK: openBlock(from, to); break;
        case VESK_KIND_ARRAY:
            *headerCommentOf(target(to)) = to_.carry(*headerCommentOf(*owned));
            openArray(from, to);
            break;
        case VESK_KIND_TABLE: fillTable(to, from, *owned); break;
        case VESK_KIND_KEYED_TABLE: fillKeyedTable(to, from, *owned); break;
        default: break;  // a row: the empty string with the row's comment
    }
}

void Rebuilder::setColumns(vesk_node to, const NodeSlot& firstRow) {
    const Cells& cells = *cellsOf(firstRow);
    Columns& columns = *columnsOf(target(to));
    to_.keepRoom(columns, cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) columns.push_back(to_.carry(cells.nameAt(i)));
}

void Rebuilder::copyComment(vesk_node to, vesk_node from) {
    const Text& comment = from_.comment(from);
    if (!comment.empty()) comments_.push_back({to, to_.carry(comment)});
}

// The rows of a table share their names in the new store while they run
// the same, whether they shared them in the old one or not.
void Rebuilder::copyRow(vesk_node to, vesk_node from, const NodeSlot& row, SharedRowNames& names) {
    copyComment(to, from);
    const Cells& old = *cellsOf(row);
    Text* const values = to_.rowValuesRoom(old.size());
    for (std::size_t i = 0; i < old.size(); ++i) ::new (static_cast<void*>(values + i)) Text(to_.carry(old.valueAt(i)));
    names.give(
        *cellsOf(target(to)), values, old.names(), old.size(), [&](std::size_t i) { return old.nameAt(i).view(); },
        [&](std::size_t i) { return to_.carry(old.nameAt(i)); });
}

void Rebuilder::fillTable(vesk_node to, vesk_node from, const NodeSlot& s) {
    *headerCommentOf(target(to)) = to_.carry(*headerCommentOf(s));
    const Items& items = *itemsOf(s);
    to_.keepRoom(*itemsOf(target(to)), items.size());
    TableRowCheck check(*columnsOf(s));
    SharedRowNames names(to_);
    bool first = true;
    for (vesk_node item : items) {
        const NodeSlot* r = ownedRow(from_, from, item);
        if (!r) continue;
        check.check(*cellsOf(*r));
        if (first) setColumns(to, *r);
        first = false;
        copyRow(addItem(to, VESK_KIND_ROW), item, *r, names);
    }
}

void Rebuilder::fillKeyedTable(vesk_node to, vesk_node from, const NodeSlot& s) {
    *headerCommentOf(target(to)) = to_.carry(*headerCommentOf(s));
    const Entries& rows = *entriesOf(s);
    to_.keepRoom(*entriesOf(target(to)), rows.size());
    SharedRowNames names(to_);
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [key, item] = rows.entryAt(i);
        const NodeSlot* r = ownedRow(from_, from, item);
        if (!r) continue;
        if (first) setColumns(to, *r);
        first = false;
        copyRow(addEntry(to, key, VESK_KIND_ROW), item, *r, names);
    }
}

}  // namespace

void orderDocument(NodeStore& store, const WeightTable* weights) {
    if (orderInPlace(store, weights)) return;
    NodeStore fresh{NodeStore::ForBulk{}};
    // The rebuilt store holds at most the live nodes: sized once, its slots
    // never move while it fills.
    fresh.reserve(store.slotCount() - store.freeCount());
    // The rebuilt store borrows the texts the old one borrowed, from the same
    // arena, handed over for the rebuild and back should it fail.
    fresh.takeTextsOf(store);
    try {
        Rebuilder(store, fresh, weights).run();
    } catch (...) {
        fresh.returnTextsTo(store);
        throw;
    }
    fresh.markBuiltInBulk();
    store.swap(fresh);
}

}  // namespace vesk
