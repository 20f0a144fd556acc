#include "order/in_place_order.h"

#include <string_view>
#include <vector>

#include "order/entry_order.h"
#include "text/export_rules.h"

namespace vesk {

namespace {

// Gives every node of the tree its new handle, in the order the rebuild
// makes them, and checks the shape that ordering in place needs. Reads the
// store only.
class Numbering {
public:
    Numbering(const NodeStore& store, const WeightTable* weights, std::vector<vesk_node>& newHandle) noexcept
        : store_(store), weights_(weights), newHandle_(newHandle) {}

    // Fills newHandle (old handle -> new) and returns true, or returns false
    // when the store is not in the shape orderInPlace takes. Throws as
    // orderInPlace does.
    bool run();

private:
    // A block entry waiting for its number, with what its place depends on.
    struct Waiting {
        std::string_view key;
        vesk_node child;
        float weight;
        bool readsAsString;
    };
    // A block or array whose children are still to be numbered: a block's
    // wait, sorted, in `waiting_` from `base` on; an array's are its items.
    struct Frame {
        vesk_node node;
        std::size_t next;
        std::size_t count;
        std::size_t base;
        bool block;
    };

    // Numbers `child`, which a block or array lists, and what it holds.
    bool enter(vesk_node parent, vesk_node child);
    bool number(vesk_node h) noexcept {
        if (newHandle_[h] != 0) return false;  // listed twice
        newHandle_[h] = ++last_;
        return true;
    }
    bool openBlock(vesk_node h);
    // Numbers the rows of a table or keyed table `h`, listed in `children`.
    template <class Children, class Child>
    bool numberRows(vesk_node h, const Children& children, Child childOf, bool checkRows);

    const NodeStore& store_;
    const WeightTable* weights_;
    std::vector<vesk_node>& newHandle_;
    vesk_node last_ = 0;
    std::vector<Frame> stack_;
    std::vector<Waiting> waiting_;  // of every open block, innermost last
};

bool Numbering::run() {
    newHandle_.assign(store_.slotCount(), 0);
    if (!number(store_.root()) || !openBlock(store_.root())) return false;
    // Depth first, as the rebuild makes its nodes: a node before its
    // children, a container child's frame finished before its next sibling.
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        if (f.next == f.count) {
            waiting_.resize(f.base);
            stack_.pop_back();
            continue;
        }
        const std::size_t pos = f.next++;
        const vesk_node parent = f.node;
        const vesk_node child = f.block ? waiting_[f.base + pos].child : (*itemsOf(*store_.slotAt(parent)))[pos];
        if (!enter(parent, child)) return false;
    }
    return last_ == store_.slotCount() - 1;
}

bool Numbering::enter(vesk_node parent, vesk_node child) {
    const NodeSlot* s = ownedChild(store_, parent, child);
    if (!s || s->kind == VESK_KIND_ROW || !number(child)) return false;
    switch (s->kind) {
        case VESK_KIND_BLOCK: return openBlock(child);
        case VESK_KIND_ARRAY: {
            const std::size_t count = itemsOf(*s)->size();
            if (count != 0) stack_.push_back(Frame{child, 0, count, waiting_.size(), false});
            return true;
        }
        case VESK_KIND_TABLE:
            return numberRows(child, *itemsOf(*s), [](vesk_node item) { return item; }, true);
        case VESK_KIND_KEYED_TABLE:
            return numberRows(child, *entriesOf(*s), [](const auto& pair) { return pair.second; }, false);
        default: return true;
    }
}

// The same order as the rebuild's (document_order.cpp).
bool Numbering::openBlock(vesk_node h) {
    const Entries& entries = *entriesOf(*store_.slotAt(h));
    if (entries.empty()) return true;
    const std::size_t base = waiting_.size();
    for (const auto& [key, child] : entries) {
        const NodeSlot* owned = ownedChild(store_, h, child);
        if (!owned) return false;
        waiting_.push_back(
            Waiting{key.view(), child, weights_ ? weights_->weightOf(key) : 0.0f, !readsAsContainer(owned)});
    }
    const auto first = waiting_.begin() + static_cast<std::ptrdiff_t>(base);
    sortInDocumentOrder(first, waiting_.end(), weights_ != nullptr);
    stack_.push_back(Frame{h, 0, entries.size(), base, true});
    return true;
}

// Rows are checked in order, as the rebuild does, so that a bad row throws
// what it would; the columns must already be the first row's names.
template <class Children, class Child>
bool Numbering::numberRows(vesk_node h, const Children& children, Child childOf, bool checkRows) {
    const Columns& columns = *columnsOf(*store_.slotAt(h));
    TableRowCheck check(columns);
    bool first = true;
    for (const auto& c : children) {
        const vesk_node item = childOf(c);
        const NodeSlot* r = ownedRow(store_, h, item);
        if (!r) return false;
        const Cells& cells = *cellsOf(*r);
        if (cells.names() && !cells.names()->shared()) return false;
        if (checkRows) check.check(cells);
        if (first) {
            if (columns.size() != cells.size()) return false;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (columns[i].view() != cells.nameAt(i).view()) return false;
            }
        }
        first = false;
        if (!number(item)) return false;
    }
    return !first || columns.size() == 0;
}

}  // namespace

bool orderInPlace(NodeStore& store, const WeightTable* weights) {
    std::vector<vesk_node> newHandle;
    if (!Numbering(store, weights, newHandle).run()) return false;
    CommentTable room = CommentTable::withRoomFor(store.commentCount());
    store.renumber(newHandle, room);
    return true;
}

}  // namespace vesk
