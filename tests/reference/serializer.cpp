#include "reference/serializer.h"

#include <array>
#include <string>
#include <vector>

#include "text/quoting.h"

namespace vesk {

namespace {

// Appends the string as one token, as the library's writer puts it.
void appendQuoted(std::string& out, std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + tokenBound(s.size()));
    out.resize(static_cast<std::size_t>(putToken(out.data() + at, s) - out.data()));
}

// Writes into one growing string. Containers are continued from an explicit
// stack of frames rather than by recursion, so nesting depth costs heap, not
// machine stack.
class Writer {
public:
    explicit Writer(std::string_view indent) noexcept : indent_(indent) {}

    std::string take() noexcept { return std::move(out_); }

    void quote(std::string_view s) { appendQuoted(out_, s); }

    void comment(std::string_view text, std::int64_t depth) {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t brk = text.find_first_of("\r\n", start);
            if (brk == std::string_view::npos) {
                commentLine(text.substr(start), depth);
                return;
            }
            commentLine(text.substr(start, brk - start), depth);
            const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
            start = brk + (crlf ? 2 : 1);
        }
    }

    void entries(const Block& block, std::int64_t depth) {
        stack_.push_back(Frame{&block, nullptr, 0, depth, 0});
        run();
    }

    void value(const VeskValue& v, std::int64_t depth) {
        if (!open(v, depth)) run();
    }

    // One writer per kind, in kind order. Each writes the value at the current
    // position and returns true when its text is complete, or writes the
    // opening and pushes a frame for the rest and returns false.
    using KindWriter = bool (Writer::*)(const VeskValue&, std::int64_t);
    bool writeString(const VeskValue& v, std::int64_t depth);
    bool writeBlock(const VeskValue& v, std::int64_t depth);
    bool writeArray(const VeskValue& v, std::int64_t depth);
    bool writeTable(const VeskValue& v, std::int64_t depth);
    bool writeKeyedTable(const VeskValue& v, std::int64_t depth);

private:
    // An open container whose children are still being written.
    struct Frame {
        const Block* block;  // entries to write, or null
        const Array* array;  // items to write, or null
        std::size_t next;    // the child to write next
        std::int64_t depth;  // level of the children's lines
        char closer;         // '}' or ']'; 0 for the entries of a serializeEntries call
    };

    bool open(const VeskValue& v, std::int64_t depth);
    void run();
    void close();

    void indentTo(std::int64_t depth) {
        if (indent_.empty()) return;  // keeps deep documents with no unit linear
        for (std::int64_t i = 0; i < depth; ++i) out_ += indent_;
    }

    void commentLine(std::string_view piece, std::int64_t depth) {
        indentTo(depth);
        out_ += "# ";
        out_ += piece;
        out_ += '\n';
    }

    // "[\n", the header comment and the header line: the column names of
    // the first row, after the bare word "key" for a keyed table.
    void openTabular(const std::string& headerComment, const OrderedMap<std::string>& columns, bool keyed,
                     std::int64_t depth);
    // The row's cells in column order, joined by single spaces.
    void cells(const Row& row, const OrderedMap<std::string>& columns);

    std::string out_;
    std::string_view indent_;
    std::vector<Frame> stack_;
};

constexpr std::array<Writer::KindWriter, 5> kWriters = {
    &Writer::writeString, &Writer::writeBlock, &Writer::writeArray, &Writer::writeTable, &Writer::writeKeyedTable,
};

// A value left without an alternative (by a failed move), or a block or
// array slot left empty, is written as the empty string, as the conversions
// import it.
std::size_t writtenKind(const VeskValue& v) noexcept {
    return v.kind() < kWriters.size() ? v.kind() : VeskValue::String;
}
const VeskValue& present(const ValuePtr& p) noexcept {
    static const VeskValue kMissing{std::string()};
    return p ? *p : kMissing;
}

// The row's cell under column i of the first row. Rows usually hold their
// fields in the first row's order, which spares the hash lookup; otherwise
// `at` finds the cell or throws for a missing one.
const std::string& cellOf(const Row& row, const OrderedMap<std::string>& columns, std::size_t i) {
    const std::string& name = columns.entryAt(i).first;
    if (i < row.values.size() && row.values.entryAt(i).first == name) return row.values.entryAt(i).second;
    return row.values.at(name);
}

bool Writer::open(const VeskValue& v, std::int64_t depth) {
    return (this->*kWriters[writtenKind(v)])(v, depth);
}

// Visits children in order; a container child pushes its frame and is
// finished (closing line, then its parent's line break) when that frame
// runs out, before its next sibling is written.
void Writer::run() {
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        const std::int64_t depth = f.depth;
        const VeskValue* child;
        if (f.block) {
            if (f.next == f.block->size()) {
                close();
                continue;
            }
            const auto& [key, ptr] = f.block->entryAt(f.next);
            child = &present(ptr);
            // Every entry writes at least one line, so "not the first entry"
            // means "something was written by this block already".
            if (writtenKind(*child) != VeskValue::String && f.next != 0) out_ += '\n';
            ++f.next;
            comment(child->comment, depth);
            indentTo(depth);
            quote(key);
            out_ += ' ';
        } else {
            if (f.next == f.array->items.size()) {
                close();
                continue;
            }
            child = &present(f.array->items[f.next++]);
            comment(child->comment, depth);
            indentTo(depth);
        }
        if (open(*child, depth)) out_ += '\n';
    }
}

void Writer::close() {
    const Frame f = stack_.back();
    stack_.pop_back();
    if (f.closer == 0) return;
    indentTo(f.depth - 1);
    out_ += f.closer;
    if (!stack_.empty()) out_ += '\n';  // ends the parent's entry or item line
}

bool Writer::writeString(const VeskValue& v, std::int64_t) {
    const std::string* s = std::get_if<std::string>(&v.value);
    quote(s ? std::string_view(*s) : std::string_view());
    return true;
}

bool Writer::writeBlock(const VeskValue& v, std::int64_t depth) {
    out_ += "{\n";
    stack_.push_back(Frame{&std::get<Block>(v.value), nullptr, 0, depth + 1, '}'});
    return false;
}

bool Writer::writeArray(const VeskValue& v, std::int64_t depth) {
    const Array& a = std::get<Array>(v.value);
    if (a.items.empty()) {
        out_ += "[]";
        return true;
    }
    out_ += "[\n";
    comment(a.headerComment, depth + 1);
    stack_.push_back(Frame{nullptr, &a, 0, depth + 1, ']'});
    return false;
}

void Writer::openTabular(const std::string& headerComment, const OrderedMap<std::string>& columns, bool keyed,
                         std::int64_t depth) {
    out_ += "[\n";
    comment(headerComment, depth + 1);
    indentTo(depth + 1);
    if (keyed) out_ += "key";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (keyed || i != 0) out_ += ' ';
        quote(columns.entryAt(i).first);
    }
    out_ += '\n';
}

void Writer::cells(const Row& row, const OrderedMap<std::string>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i != 0) out_ += ' ';
        quote(cellOf(row, columns, i));
    }
}

bool Writer::writeTable(const VeskValue& v, std::int64_t depth) {
    const Table& t = std::get<Table>(v.value);
    if (t.rows.empty()) {
        out_ += "[]";
        return true;
    }
    const OrderedMap<std::string>& columns = t.rows.front().values;
    openTabular(t.headerComment, columns, false, depth);
    for (const Row& row : t.rows) {
        comment(row.comment, depth + 1);
        indentTo(depth + 1);
        cells(row, columns);
        out_ += '\n';
    }
    indentTo(depth);
    out_ += ']';
    return true;
}

bool Writer::writeKeyedTable(const VeskValue& v, std::int64_t depth) {
    const KeyedTable& t = std::get<KeyedTable>(v.value);
    if (t.rows.empty()) {
        out_ += "[]";
        return true;
    }
    const OrderedMap<std::string>& columns = t.rows.entryAt(0).second.values;
    openTabular(t.headerComment, columns, true, depth);
    for (const auto& [key, row] : t.rows) {
        comment(row.comment, depth + 1);
        indentTo(depth + 1);
        quote(key);
        if (!columns.empty()) out_ += ' ';
        cells(row, columns);
        out_ += '\n';
    }
    indentTo(depth);
    out_ += ']';
    return true;
}

}  // namespace

std::string Serializer::quote(std::string_view s) {
    std::string out;
    appendQuoted(out, s);
    return out;
}

std::string Serializer::serializeComment(std::string_view text, std::int32_t depth, std::string_view indent) {
    Writer w(indent);
    w.comment(text, depth);
    return w.take();
}

std::string Serializer::serializeEntries(const Block& block, std::int32_t depth, std::string_view indent) {
    Writer w(indent);
    w.entries(block, depth);
    return w.take();
}

std::string Serializer::serializeValue(const VeskValue& value, std::int32_t depth, std::string_view indent) {
    Writer w(indent);
    w.value(value, depth);
    return w.take();
}

}  // namespace vesk
