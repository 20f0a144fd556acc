#include "reference/conversions.h"

#include <vector>

#include "store/shared_row_names.h"

namespace vesk {

namespace {

std::vector<std::string> namesOf(const Columns& columns) {
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const Text& c : columns) names.emplace_back(c.view());
    return names;
}

// A block or array slot left empty, or a value whose alternative was lost to
// a failed move, becomes a string node with empty text.
const VeskValue& present(const ValuePtr& p) noexcept {
    static const VeskValue kMissing{std::string()};
    return p ? *p : kMissing;
}

std::uint8_t nodeKindOf(const VeskValue& v) noexcept {
    switch (v.kind()) {
        case VeskValue::BlockKind: return VESK_KIND_BLOCK;
        case VeskValue::ArrayKind: return VESK_KIND_ARRAY;
        case VeskValue::TableKind: return VESK_KIND_TABLE;
        case VeskValue::KeyedTableKind: return VESK_KIND_KEYED_TABLE;
        default: return VESK_KIND_STRING;
    }
}

// Fills nodes from core values, a node before its children and children in
// order, so handles come out in document order on a fresh store. Every child
// is allocated, listed in its container and linked before it is filled: a
// failure part-way leaves only nodes that releasing the top node reaches.
class Importer {
public:
    explicit Importer(NodeStore& store) noexcept : store_(store) {}

    // The block's entries (and everything below) into the block node `node`.
    void importEntries(const Block& block, vesk_node node) {
        openBlock(block, node);
        run();
    }

    // The value (and everything below) into the fresh node `h` of its kind.
    void importInto(vesk_node h, const VeskValue& v) {
        fill(h, v);
        run();
    }

private:
    // A block or array whose children are still being imported.
    struct Frame {
        const Block* block;  // or null
        const Array* array;  // or null
        vesk_node node;
        std::size_t next;
    };

    NodeSlot& slot(vesk_node h) noexcept { return *store_.slotAt(h); }

    void openBlock(const Block& block, vesk_node node) {
        if (block.empty()) return;
        // Room first, so that listing a child right after allocating it
        // cannot fail.
        entriesOf(slot(node))->reserve(block.size());
        stack_.push_back(Frame{&block, nullptr, node, 0});
    }

    void openArray(const Array& array, vesk_node node) {
        if (array.items.empty()) return;
        itemsOf(slot(node))->reserve(array.items.size());
        stack_.push_back(Frame{nullptr, &array, node, 0});
    }

    // Allocates a node of `kind` and lists it under `key` in the keyed
    // container `parent`, whose entries have room for it.
    vesk_node addEntry(vesk_node parent, const std::string& key, std::uint8_t kind) {
        Text ownKey = store_.keep(key);  // copied before the node exists
        const vesk_node h = store_.allocNode(kind);
        entriesOf(slot(parent))->insertNew(std::move(ownKey), h);
        store_.link(parent, h);
        return h;
    }

    // Allocates a node of `kind` and appends it to the items of `parent`,
    // which have room for it.
    vesk_node addItem(vesk_node parent, std::uint8_t kind) {
        const vesk_node h = store_.allocNode(kind);
        itemsOf(slot(parent))->push_back(h);
        store_.link(parent, h);
        return h;
    }

    void fill(vesk_node h, const VeskValue& v) {
        if (!v.comment.empty()) store_.setComment(h, store_.keep(v.comment));
        switch (v.kind()) {
            case VeskValue::String: slot(h).text() = store_.keep(std::get<std::string>(v.value)); break;
            case VeskValue::BlockKind: openBlock(std::get<Block>(v.value), h); break;
            case VeskValue::ArrayKind: {
                const Array& a = std::get<Array>(v.value);
                *headerCommentOf(slot(h)) = store_.keep(a.headerComment);
                openArray(a, h);
                break;
            }
            case VeskValue::TableKind: fillTable(h, std::get<Table>(v.value)); break;
            case VeskValue::KeyedTableKind: fillKeyedTable(h, std::get<KeyedTable>(v.value)); break;
            default: break;  // no alternative: an empty string
        }
    }

    // Header comment, the first row's field names as columns, and room for
    // the rows.
    void openTabular(vesk_node h, const std::string& headerComment, const Row* first, std::size_t rowCount) {
        Text header = store_.keep(headerComment);
        NodeSlot& s = slot(h);
        *headerCommentOf(s) = std::move(header);
        if (first) {
            Columns& columns = *columnsOf(s);
            columns.reserve(first->values.size());
            for (const auto& cell : first->values) columns.push_back(store_.keep(cell.first));
        }
        if (auto* items = itemsOf(s)) items->reserve(rowCount);
        if (auto* entries = entriesOf(s)) entries->reserve(rowCount);
    }

    void fillTable(vesk_node h, const Table& t) {
        openTabular(h, t.headerComment, t.rows.empty() ? nullptr : &t.rows.front(), t.rows.size());
        SharedRowNames names(store_);
        for (const Row& row : t.rows) fillRow(addItem(h, VESK_KIND_ROW), row, names);
    }

    void fillKeyedTable(vesk_node h, const KeyedTable& t) {
        openTabular(h, t.headerComment, t.rows.empty() ? nullptr : &t.rows.entryAt(0).second, t.rows.size());
        SharedRowNames names(store_);
        for (const auto& [key, row] : t.rows) fillRow(addEntry(h, key, VESK_KIND_ROW), row, names);
    }

    // The rows of a table share their names while they run the same.
    void fillRow(vesk_node h, const Row& row, SharedRowNames& names) {
        if (!row.comment.empty()) store_.setComment(h, store_.keep(row.comment));
        const std::size_t count = row.values.size();
        Text* const values = store_.rowValuesRoom(count);
        for (std::size_t i = 0; i < count; ++i) {
            ::new (static_cast<void*>(values + i)) Text(store_.keep(row.values.entryAt(i).second));
        }
        names.give(
            *cellsOf(slot(h)), values, nullptr, count, [&](std::size_t i) -> std::string_view { return row.values.entryAt(i).first; },
            [&](std::size_t i) { return store_.keep(row.values.entryAt(i).first); });
    }

    void run() {
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            const vesk_node parent = f.node;
            vesk_node h;
            const VeskValue* child;
            if (f.block) {
                if (f.next == f.block->size()) {
                    stack_.pop_back();
                    continue;
                }
                const auto& [key, ptr] = f.block->entryAt(f.next++);
                child = &present(ptr);
                h = addEntry(parent, key, nodeKindOf(*child));
            } else {
                if (f.next == f.array->items.size()) {
                    stack_.pop_back();
                    continue;
                }
                child = &present(f.array->items[f.next++]);
                h = addItem(parent, nodeKindOf(*child));
            }
            fill(h, *child);  // may push a frame for the child's own children
        }
    }

    NodeStore& store_;
    std::vector<Frame> stack_;
};

// Builds core values from nodes, following only children that their
// container owns, children in order and each container's children before
// its next sibling.
class Exporter {
public:
    explicit Exporter(const NodeStore& store) noexcept : store_(store) {}

    void exportEntries(vesk_node node, Block& out) {
        openBlock(node, out);
        run();
    }

    void exportInto(VeskValue& out, vesk_node h) {
        fill(out, h);
        run();
    }

private:
    // A block or array node whose children are still being exported into the
    // core container it became.
    struct Frame {
        vesk_node node;
        std::size_t next;
        Block* block;  // or null
        Array* array;  // or null
    };

    const NodeSlot& slot(vesk_node h) const noexcept { return *store_.slotAt(h); }

    // The child's slot when `container` owns it, else null.
    const NodeSlot* ownedChild(vesk_node container, vesk_node child) const noexcept {
        return store_.owns(container, child) ? store_.slotAt(child) : nullptr;
    }

    void openBlock(vesk_node node, Block& out) {
        const Entries& entries = *entriesOf(slot(node));
        if (entries.empty()) return;
        out.reserve(entries.size());
        stack_.push_back(Frame{node, 0, &out, nullptr});
    }

    void openArray(vesk_node node, Array& out) {
        const Items& items = *itemsOf(slot(node));
        if (items.empty()) return;
        out.items.reserve(items.size());
        stack_.push_back(Frame{node, 0, nullptr, &out});
    }

    // `out` holds the empty string on entry, which is what an invalid handle,
    // a released slot and a misplaced row (with its comment) stay.
    void fill(VeskValue& out, vesk_node h) {
        const NodeSlot* s = store_.slotAt(h);
        if (!s) return;
        out.comment = store_.comment(h).view();
        switch (s->kind) {
            case VESK_KIND_STRING: std::get<std::string>(out.value) = s->text().view(); break;
            case VESK_KIND_BLOCK: openBlock(h, out.value.emplace<Block>()); break;
            case VESK_KIND_ARRAY: {
                Array& a = out.value.emplace<Array>();
                a.headerComment = headerCommentOf(*s)->view();
                openArray(h, a);
                break;
            }
            case VESK_KIND_TABLE: fillTable(out.value.emplace<Table>(namesOf(*columnsOf(*s))), h); break;
            case VESK_KIND_KEYED_TABLE: fillKeyedTable(out.value.emplace<KeyedTable>(), h); break;
            default: break;
        }
    }

    // The row node's cells, or null when `h` is not a row that `container`
    // owns (such rows are left out).
    const NodeSlot* ownedRow(vesk_node container, vesk_node h) const noexcept {
        const NodeSlot* r = ownedChild(container, h);
        return r && r->kind == VESK_KIND_ROW ? r : nullptr;
    }

    Row rowOf(vesk_node h, const NodeSlot& r) const {
        Row row;
        const Cells& cells = *cellsOf(r);
        row.values.reserve(cells.size());
        for (const auto& [column, text] : cells) row.values[column] = text.view();
        row.comment = store_.comment(h).view();
        return row;
    }

    void fillTable(Table& t, vesk_node h) {
        const NodeSlot& s = slot(h);
        t.headerComment = headerCommentOf(s)->view();
        const Items& items = *itemsOf(s);
        t.rows.reserve(items.size());
        for (vesk_node item : items) {
            if (const NodeSlot* r = ownedRow(h, item)) t.append(rowOf(item, *r));
        }
    }

    void fillKeyedTable(KeyedTable& t, vesk_node h) {
        const NodeSlot& s = slot(h);
        t.headerComment = headerCommentOf(s)->view();
        const Entries& entries = *entriesOf(s);
        t.rows.reserve(entries.size());
        for (const auto& [key, item] : entries) {
            if (const NodeSlot* r = ownedRow(h, item)) t.rows[key.view()] = rowOf(item, *r);
        }
    }

    void run() {
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            const vesk_node container = f.node;
            const NodeSlot& s = slot(container);
            vesk_node child;
            VeskValue* target;
            if (f.block) {
                const Entries& entries = *entriesOf(s);
                if (f.next == entries.size()) {
                    stack_.pop_back();
                    continue;
                }
                const auto& [key, h] = entries.entryAt(f.next++);
                child = h;
                target = ((*f.block)[key.view()] = std::make_unique<VeskValue>()).get();
            } else {
                const Items& items = *itemsOf(s);
                if (f.next == items.size()) {
                    stack_.pop_back();
                    continue;
                }
                child = items[f.next++];
                target = f.array->items.emplace_back(std::make_unique<VeskValue>()).get();
            }
            if (ownedChild(container, child)) fill(*target, child);  // may push a frame
        }
    }

    const NodeStore& store_;
    std::vector<Frame> stack_;
};

}  // namespace

void importDocument(NodeStore& store, const Block& root) {
    NodeStore fresh;
    Importer(fresh).importEntries(root, fresh.root());
    store.swap(fresh);
}

vesk_node importValue(NodeStore& store, const VeskValue& value) {
    const vesk_node h = store.allocNode(nodeKindOf(value));
    try {
        Importer(store).importInto(h, value);
    } catch (...) {
        store.releaseNode(h);
        throw;
    }
    return h;
}

Block exportDocument(const NodeStore& store) {
    Block root;
    if (store.slotAt(store.root())) Exporter(store).exportEntries(store.root(), root);
    return root;
}

VeskValue exportValue(const NodeStore& store, vesk_node h) {
    VeskValue value;
    Exporter(store).exportInto(value, h);
    return value;
}

}  // namespace vesk
