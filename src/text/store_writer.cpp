#include "text/store_writer.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "text/byte_classes.h"
#include "text/export_rules.h"
#include "text/quoting.h"
#include "text/scratch.h"

namespace vesk {

namespace {

// Output bytes to reserve for a whole document per slot of the store, beyond
// the bytes its kept texts take: indentation, separators, quotes and line
// breaks. Parsed configuration-like documents need about 5 to 6, so 8 writes
// them without growing the block; reserved bytes never written cost no
// memory pages.
// Reserving them: a 4 MB configuration is written in 21 ms, not 32 (median).
constexpr std::size_t kLayoutBytesPerSlot = 8;

// The room to ask for before writing `s` as one token: its bound when short;
// exactly what it takes when long, which costs a second scan but never asks
// for twice the room of a long text.
std::size_t tokenRoom(std::string_view s) noexcept {
    return s.size() <= 4096 ? tokenBound(s.size()) : tokenSize(s);
}

// Writes into one growing text on the C heap, handed to the caller as it
// is. Blocks and arrays are continued from an explicit stack of frames
// rather than by recursion; tables and keyed tables are written whole when
// met, as their rows hold no containers.
class StoreWriter {
public:
    // The stack's memory comes from `scratch`, which must outlive the writer.
    StoreWriter(const NodeStore& store, std::string_view indent, Scratch& scratch) noexcept
        : store_(store), indent_(indent), stack_(ScratchAllocator<Frame>(scratch)) {}

    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    CHeapText take() noexcept { return std::move(out_); }

    void entries(vesk_node block) {
        push(block, *store_.slotAt(block), 0, 0);
        run();
    }

    void value(vesk_node h) {
        if (open(h, store_.slotAt(h), 0)) return;
        run();
    }

private:
    // An open block or array whose children are still being written. The
    // store does not change while writing, so its child list is taken once.
    struct Frame {
        vesk_node node;
        // A block's entries (items null) or an array's items (entries null);
        // an empty list may leave both null, as no child is read then.
        const std::pair<Text, vesk_node>* entries;
        const vesk_node* items;
        std::size_t count;   // children listed
        std::size_t next;    // the child to write next
        std::int64_t depth;  // level of the children's lines
        char closer;         // '}' or ']'; 0 for the entries of a whole document
    };

    // Starts the children of block or array `h`, slot `s`.
    void push(vesk_node h, const NodeSlot& s, std::int64_t depth, char closer) {
        Frame f{h, nullptr, nullptr, 0, 0, depth, closer};
        if (const Entries* entries = entriesOf(s)) {
            f.entries = entries->entries().data();
            f.count = entries->size();
        } else {
            const Items& items = *itemsOf(s);
            f.items = items.data();
            f.count = items.size();
        }
        stack_.push_back(f);
    }
    void run();
    void close();
    // Writes the value of slot `s` (null: not followed, the empty string) at
    // the current position and returns true when its text is complete, or
    // writes the opening and pushes a frame for the rest and returns false.
    // Strings, most values, are written here; the other kinds out of line.
    bool open(vesk_node h, const NodeSlot* s, std::int64_t depth) {
        if (s && s->kind == VESK_KIND_STRING) {
            quote(s->text());
            return true;
        }
        return openOther(h, s, depth);
    }
    bool openOther(vesk_node h, const NodeSlot* s, std::int64_t depth);
    void openTabular(const NodeSlot& s, const Cells& header, bool keyed, std::int64_t depth);
    void closeTabular(bool opened, std::int64_t depth);
    void cells(const Cells& row, const Cells& header);
    // A row's line: indentation, the row key and a space for a keyed table
    // (when it has columns), the cells, a line break.
    void rowLine(std::int64_t depth, const Text* key, const Cells& row, const Cells& header);
    void writeTable(vesk_node h, const NodeSlot& s, std::int64_t depth);
    void writeKeyedTable(vesk_node h, const NodeSlot& s, std::int64_t depth);
    // The comment's lines at `depth`; nothing for the empty comment, which
    // most nodes have.
    void comment(std::string_view text, std::int64_t depth) {
        if (!text.empty()) commentLines(text, depth);
    }
    void commentLines(std::string_view text, std::int64_t depth);

    // Writes the text as one token, tested and copied as one word when held
    // inline (see putText): string values, column names, the cells of rows
    // that do not share the first row's names.
    void quote(const Text& t) {
        out_.setEnd(putText(out_.roomFor(tokenRoom(t.view()) + kTextSlack), t));
    }
    // A line of a string value: indentation, the key and a space when there
    // is one, the value, a line break; room for all of it is asked for once,
    // and the bytes are written through a local pointer (CHeapText::roomFor).
    // Saves 1.6 % of the instructions writing a 4 MB configuration, 2.5 %
    // writing the 0.6 KB one.
    void stringLine(std::int64_t depth, const Text* key, const Text& value);

    // The bytes of indentation at `depth` (none at 0 or less), which
    // indentation_ then holds.
    std::size_t indentBytes(std::int64_t depth) {
        if (depth <= 0) return 0;
        const std::size_t bytes = static_cast<std::size_t>(depth) * indent_.size();
        if (bytes > indentation_.size()) deepen(bytes);
        return bytes;
    }
    // Indentation, the key and a space before a value that is not a plain
    // string, with room for them asked for once. With this and quote(Text),
    // writing a 4 MB configuration takes 3.3 % fewer instructions (quoting
    // each key as a string_view and adding the space on its own), the
    // 0.6 KB one 2.7 %.
    void keyedStart(std::int64_t depth, const Text& key) {
        const std::size_t indent = indentBytes(depth);
        char* p = out_.roomFor(indent + tokenRoom(key.view()) + 1 + kTextSlack);
        p = putIndent(p, indent);
        p = putText(p, key);
        *p++ = ' ';
        out_.setEnd(p);
    }
    void indentTo(std::int64_t depth) {
        const std::size_t bytes = indentBytes(depth);  // may move indentation_'s bytes
        out_.append(indentation_.data(), bytes);
    }
    // Writes `bytes` bytes of indentation, as indentBytes gave them, at `p`,
    // which has room for eight bytes more: up to eight as one word. A byte
    // loop took 1.2 % more instructions writing a 4 MB configuration.
    char* putIndent(char* p, std::size_t bytes) const noexcept {
        if (bytes == 0 || bytes > 8) return putBytes(p, indentation_.data(), bytes);
        std::memcpy(p, indentation_.data(), 8);
        return p + bytes;
    }
    // Repeats the unit in indentation_ up to `bytes` bytes, and eight at
    // least, which putIndent reads.
    void deepen(std::size_t bytes) {
        while (indentation_.size() < bytes || indentation_.size() < 8) indentation_ += indent_;
    }

    const NodeStore& store_;
    std::string_view indent_;
    std::string indentation_;  // the unit repeated, as deep as written so far
    CHeapText out_;
    ScratchVector<Frame> stack_;
};

// Visits children in order, depth first; a container child pushes its frame
// and is finished (closing line, then its parent's line break) when that
// frame runs out, before its next sibling is written.
void StoreWriter::run() {
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        if (f.next == f.count) {
            close();
            continue;
        }
        const std::size_t i = f.next++;
        const Text* key = f.entries ? &f.entries[i].first : nullptr;
        const vesk_node child = f.entries ? f.entries[i].second : f.items[i];
        const NodeSlot* c = ownedChild(store_, f.node, child);
        const std::int64_t depth = f.depth;
        if (c && c->kind == VESK_KIND_STRING) {
            if (c->commented) comment(store_.comment(child), depth);
            stringLine(depth, key, c->text());
            continue;
        }
        // Every entry writes at least one line, so "not the first entry"
        // means "something was written by this block already".
        if (key && i != 0 && readsAsContainer(c)) out_ += '\n';
        if (c && c->commented) comment(store_.comment(child), depth);
        if (key) {
            keyedStart(depth, *key);
        } else {
            indentTo(depth);
        }
        if (open(child, c, depth)) out_ += '\n';  // may push a frame: f is stale
    }
}

void StoreWriter::stringLine(std::int64_t depth, const Text* key, const Text& value) {
    const std::size_t indent = indentBytes(depth);
    char* p = out_.roomFor(indent + (key ? tokenRoom(*key) + 1 : 0) + tokenRoom(value) + 1 + kTextSlack);
    p = putIndent(p, indent);
    if (key) {
        p = putText(p, *key);
        *p++ = ' ';
    }
    p = putText(p, value);
    *p++ = '\n';
    out_.setEnd(p);
}

void StoreWriter::close() {
    const Frame f = stack_.back();
    stack_.pop_back();
    if (f.closer == 0) return;
    indentTo(f.depth - 1);
    out_ += f.closer;
    if (!stack_.empty()) out_ += '\n';  // ends the parent's entry or item line
}

// open for any slot but a string's.
bool StoreWriter::openOther(vesk_node h, const NodeSlot* s, std::int64_t depth) {
    switch (s ? s->kind : VESK_KIND_NONE) {
        case VESK_KIND_BLOCK:
            out_ += "{\n";
            push(h, *s, depth + 1, '}');
            return false;
        case VESK_KIND_ARRAY:
            if (itemsOf(*s)->empty()) {
                out_ += "[]";
                return true;
            }
            out_ += "[\n";
            comment(*headerCommentOf(*s), depth + 1);
            push(h, *s, depth + 1, ']');
            return false;
        case VESK_KIND_TABLE: writeTable(h, *s, depth); return true;
        case VESK_KIND_KEYED_TABLE: writeKeyedTable(h, *s, depth); return true;
        default: out_ += "\"\""; return true;  // a row, a free slot, no slot: the empty string
    }
}

// "[\n", the header comment and the header line: the column names of the
// first row, after the bare word "key" for a keyed table.
void StoreWriter::openTabular(const NodeSlot& s, const Cells& header, bool keyed,
                              std::int64_t depth) {
    out_ += "[\n";
    comment(*headerCommentOf(s), depth + 1);
    indentTo(depth + 1);
    if (keyed) out_ += "key";
    const std::size_t columns = header.size();
    for (std::size_t i = 0; i < columns; ++i) {
        if (keyed || i != 0) out_ += ' ';
        quote(header.nameAt(i));
    }
    out_ += '\n';
}

// The row's cells in the order of the first row's, joined by single spaces.
// Rows usually share the first row's names, or hold their cells in that
// order, which spares the lookup.
// The shared-names test: 13 % fewer instructions writing a 4 MB configuration.
void StoreWriter::cells(const Cells& row, const Cells& header) {
    const bool sameNames = row.names() == header.names();
    const std::size_t columns = header.size();
    for (std::size_t i = 0; i < columns; ++i) {
        if (i != 0) out_ += ' ';
        std::size_t p = i;
        if (!sameNames) {
            const std::string_view name = header.nameAt(i);
            if (p >= row.size() || row.nameAt(p).view() != name) {
                p = row.find(name);
                if (p == Cells::npos) missingCell(name);
            }
        }
        quote(row.valueAt(p));
    }
}

// Rows that share the first row's names, as parsed rows do, are written
// with room for the whole line asked for once: 5.5 % fewer instructions
// writing a 4 MB configuration than a check of the room per byte and token.
void StoreWriter::rowLine(std::int64_t depth, const Text* key, const Cells& row, const Cells& header) {
    if (row.names() != header.names()) {
        indentTo(depth);
        if (key) {
            quote(*key);
            if (!header.empty()) out_ += ' ';
        }
        cells(row, header);
        out_ += '\n';
        return;
    }
    const std::size_t indent = indentBytes(depth);
    const std::size_t columns = header.size();
    std::size_t room = indent + 1 + columns;
    if (key) room += tokenRoom(*key) + 1;
    for (std::size_t i = 0; i < columns; ++i) room += tokenRoom(row.valueAt(i));
    char* p = out_.roomFor(room + kTextSlack);
    p = putIndent(p, indent);
    if (key) {
        p = putText(p, *key);
        if (columns != 0) *p++ = ' ';
    }
    for (std::size_t i = 0; i < columns; ++i) {
        if (i != 0) *p++ = ' ';
        p = putText(p, row.valueAt(i));
    }
    *p++ = '\n';
    out_.setEnd(p);
}

// "]" on its own line after the rows, or "[]" for a table that wrote none.
void StoreWriter::closeTabular(bool opened, std::int64_t depth) {
    if (!opened) {
        out_ += "[]";
        return;
    }
    indentTo(depth);
    out_ += ']';
}

void StoreWriter::writeTable(vesk_node h, const NodeSlot& s, std::int64_t depth) {
    TableRowCheck check(*columnsOf(s));
    const Cells* header = nullptr;
    for (vesk_node item : *itemsOf(s)) {
        const NodeSlot* r = ownedRow(store_, h, item);
        if (!r) continue;
        const Cells& rowCells = *cellsOf(*r);
        check.check(rowCells);
        if (!header) {
            header = &rowCells;
            openTabular(s, *header, false, depth);
        }
        comment(store_.comment(item), depth + 1);
        rowLine(depth + 1, nullptr, rowCells, *header);
    }
    closeTabular(header != nullptr, depth);
}

void StoreWriter::writeKeyedTable(vesk_node h, const NodeSlot& s, std::int64_t depth) {
    const Cells* header = nullptr;
    const Entries& rows = *entriesOf(s);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [key, item] = rows.entryAt(i);
        const NodeSlot* r = ownedRow(store_, h, item);
        if (!r) continue;
        const Cells& rowCells = *cellsOf(*r);
        if (!header) {
            header = &rowCells;
            openTabular(s, *header, true, depth);
        }
        comment(store_.comment(item), depth + 1);
        rowLine(depth + 1, &key, rowCells, *header);
    }
    closeTabular(header != nullptr, depth);
}

// One "# " line per comment line; LF, CR and CR LF each end a line, so no
// written line carries a line break that the reader would honour. Line
// breaks are found sixteen bytes at a time, as the reader finds them, and
// each line's room is asked for once: with memchr (a call for LF and another
// for CR) and a check of the room per part, the 0.6 KB configuration of the
// benchmark took 3.7 % more instructions to write, a 4 MB one 1.9 %.
void StoreWriter::commentLines(std::string_view text, std::int64_t depth) {
    const std::size_t indent = indentBytes(depth);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const char* brk = skipToLineBreak(p, end);
        const std::size_t n = static_cast<std::size_t>(brk - p);
        char* to = out_.roomFor(indent + n + 3 + 8);
        to = putIndent(to, indent);
        *to++ = '#';
        *to++ = ' ';
        to = putBytes(to, p, n);
        *to++ = '\n';
        out_.setEnd(to);
        if (brk == end) break;
        p = brk + (*brk == '\r' && brk + 1 != end && brk[1] == '\n' ? 2 : 1);
    }
}

// Throws for the first owned table row, in document order, below and at `top`
// (the root: its entries) that does not name exactly its table's columns.
// Exporting checks every such row before anything is written, so this
// failure wins over a keyed-table row's missing column wherever each lies.
void checkTableRows(const NodeStore& store, vesk_node top) {
    // Pre-order: a node is checked when taken, and its children are pushed
    // last first so that they are taken in sequence order.
    std::vector<vesk_node> pending{top};
    while (!pending.empty()) {
        const vesk_node h = pending.back();
        pending.pop_back();
        const NodeSlot* s = store.slotAt(h);
        if (!s) continue;
        if (s->kind == VESK_KIND_TABLE) {
            TableRowCheck check(*columnsOf(*s));
            for (vesk_node item : *itemsOf(*s)) {
                if (const NodeSlot* r = ownedRow(store, h, item)) check.check(*cellsOf(*r));
            }
        } else if (s->kind == VESK_KIND_BLOCK) {
            const Entries& entries = *entriesOf(*s);
            for (std::size_t i = entries.size(); i-- > 0;) {
                if (store.owns(h, entries.entryAt(i).second)) pending.push_back(entries.entryAt(i).second);
            }
        } else if (s->kind == VESK_KIND_ARRAY) {
            const Items& items = *itemsOf(*s);
            for (std::size_t i = items.size(); i-- > 0;) {
                if (store.owns(h, items[i])) pending.push_back(items[i]);
            }
        }
    }
}

// Runs the writer; a missing keyed-table cell is reported only once the
// whole of what is written is known to hold no table row that exporting
// would have rejected first.
template <class Write>
CHeapText written(const NodeStore& store, vesk_node top, std::string_view indent, std::size_t reserve,
                    Write&& write) {
    // Room for the stack of a document nested some twenty levels deep.
    alignas(8) char buffer[1024];
    Scratch scratch(buffer, sizeof buffer);
    StoreWriter w(store, indent, scratch);
    w.reserve(reserve);
    try {
        write(w);
    } catch (const std::out_of_range&) {
        checkTableRows(store, top);
        throw;
    }
    return w.take();
}

}  // namespace

CHeapText writeDocument(const NodeStore& store, std::string_view indent) {
    const vesk_node root = store.root();
    return written(store, root, indent, store.keptTextBytes() + store.slotCount() * kLayoutBytesPerSlot,
                   [root](StoreWriter& w) { w.entries(root); });
}

CHeapText writeNode(const NodeStore& store, vesk_node h, std::string_view indent) {
    return written(store, h, indent, 0, [h](StoreWriter& w) { w.value(h); });
}

}  // namespace vesk
