// vesk.hpp: a header-only C++17 layer over the C interface of libvesk_ffi.
//
// Ownership. `vesk::document` owns one `vesk_doc*` and frees it when
// destroyed; it moves and never copies. Node references (`node`, `string`,
// `block`, `array`, `table`, `keyed_table`, `row`) are two words, a document
// pointer and a handle (a row reached through its table adds the table's
// handle): they own nothing, copy freely, and are valid while their document
// lives and the node is not released (replaced, removed, or renumbered by
// `document::order`).
//
// Rows and columns. Every row of a table carries exactly the table's
// columns, or the document cannot be written; the C interface accepts such
// rows, this header refuses them at once with `vesk::column_error` and
// changes nothing. The columns of a table are its own; those of a keyed
// table are its first row's cell names (what the writer puts in every row),
// or its own columns while it has no rows. A table without columns checks
// nothing. Checked: setting or removing a cell of a row reached through its
// table, and attaching a row (push, set). A row taken before it was attached
// (from `new_row`) does not know its table: reach it through the table to
// edit it.
//
// Text. Functions taking text take `std::string_view` (any bytes, embedded
// NULs included). Functions returning `std::string_view` return a view of
// text stored in the document: it is valid until the next call that changes
// the same document (any setter, constructor or ordering), and is never
// dangling before that. `std::string` results (`dump`) are owned copies.
//
// Failures. Parsing and loading throw `vesk::parse_error` for a text that is
// not a document (with its code, position and rendered message), and
// `vesk::error` for any other failure (a file that cannot be opened or
// written, lack of memory). A setter whose status is not VESK_OK throws `vesk::status_error`
// carrying the status; the document then writes as before. Attaching a node
// of another document is refused the same way, with VESK_INVALID. Readers
// never throw:
// a missing key, a position past the end or a node of another kind gives an
// empty view or a null reference, as the C functions do.
#ifndef VESK_HPP
#define VESK_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vesk.h"

namespace vesk {

enum class kind : vesk_kind {
    none = VESK_KIND_NONE,
    string = VESK_KIND_STRING,
    block = VESK_KIND_BLOCK,
    array = VESK_KIND_ARRAY,
    table = VESK_KIND_TABLE,
    keyed_table = VESK_KIND_KEYED_TABLE,
    row = VESK_KIND_ROW,
};

// Any failure reported by the library. what() is its message up to the
// first NUL; message() is all of it (a parse error quotes its source line,
// which may hold any byte).
class error : public std::runtime_error {
public:
    explicit error(const std::string &message) : std::runtime_error(message), message_(message) {}

    const std::string &message() const noexcept { return message_; }

protected:
    error(const std::string &what, const std::string &message) : std::runtime_error(what), message_(message) {}

private:
    std::string message_;
};

// A text that is not a document. message() is the rendered text:
// "[name:]line:column: error: message", the source line and a caret (none
// when the error stands on an empty last line, where the text ends in a line
// break); what() is the same without a line break at its end.
class parse_error : public error {
public:
    parse_error(const std::string &message, std::int32_t code, std::uint32_t line, std::uint32_t column,
                std::uint64_t offset)
        : error(without_last_line_break(message), message), code_(code), line_(line), column_(column),
          offset_(offset) {}

    std::int32_t code() const noexcept { return code_; }
    // The code's name, such as "DuplicateKey"; a static text.
    std::string_view code_name() const noexcept {
        vesk_str name = vesk_parse_error_code_name(static_cast<std::uint32_t>(code_));
        return {name.ptr, static_cast<std::size_t>(name.len)};
    }
    std::uint32_t line() const noexcept { return line_; }
    std::uint32_t column() const noexcept { return column_; }
    std::uint64_t offset() const noexcept { return offset_; }

private:
    static std::string without_last_line_break(const std::string &text) {
        return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
    }

    std::int32_t code_;
    std::uint32_t line_;
    std::uint32_t column_;
    std::uint64_t offset_;
};

// An edit refused because a table's rows would no longer carry exactly its
// columns: a cell set for a column the table lacks, a cell of a column
// removed, a row attached with a column missing or extra, a column added to
// a table that has rows. The document is as it was. what() names the row
// (its position in a table, its key in a keyed table) and the column.
class column_error : public error {
public:
    explicit column_error(const std::string &message) : error(message) {}
};

// Asks push and set to give a row an empty cell for each of the table's
// columns it lacks, instead of refusing it.
struct fill_missing_t {
    explicit fill_missing_t() = default;
};
inline constexpr fill_missing_t fill_missing{};

// A setter refused: the status is VESK_INVALID, VESK_NOT_FOUND,
// VESK_WRONG_KIND or VESK_OUT_OF_RANGE.
class status_error : public error {
public:
    explicit status_error(vesk_status status) : error(std::string(describe(status))), status_(status) {}

    vesk_status status() const noexcept { return status_; }

private:
    static const char *describe(vesk_status status) noexcept {
        switch (status) {
        case VESK_INVALID: return "vesk: invalid argument (bad handle, node already attached, or out of memory)";
        case VESK_NOT_FOUND: return "vesk: key or column not found";
        case VESK_WRONG_KIND: return "vesk: node of the wrong kind";
        case VESK_OUT_OF_RANGE: return "vesk: position out of range";
        default: return "vesk: unknown status";
        }
    }

    vesk_status status_;
};

namespace detail {

inline std::string_view view(vesk_str s) noexcept { return {s.ptr, static_cast<std::size_t>(s.len)}; }

// The path as the C functions take it: its bytes on POSIX, UTF-8 on Windows.
inline std::string utf8_path(const std::filesystem::path &path) {
#ifdef _WIN32
    const auto text = path.u8string(); // std::string before C++20, std::u8string since
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

inline void check(vesk_status status) {
    if (status != VESK_OK) throw status_error(status);
}

// A removal's status: false when the key or column was absent.
inline bool removed(vesk_status status) {
    if (status == VESK_NOT_FOUND) return false;
    check(status);
    return true;
}

// A free-standing string node; a constructor gives 0 only when memory runs out.
inline vesk_node new_string(vesk_doc *doc, std::string_view text) {
    vesk_node made = vesk_new_string(doc, text.data(), text.size());
    if (made == 0) throw std::bad_alloc();
    return made;
}

// Takes the message out of a filled record, clearing it, and throws the
// matching exception: a parse error has line >= 1, every other failure line 0.
[[noreturn]] inline void raise(vesk_error &err) {
    struct clear {
        vesk_error *e;
        ~clear() { vesk_error_clear(e); }
    } guard{&err};
    std::string message = err.message ? std::string(err.message, static_cast<std::size_t>(err.message_len))
                                      : std::string("vesk: out of memory");
    if (err.line >= 1) throw parse_error(message, err.code, err.line, err.column, err.offset);
    throw error(message);
}

// Copies an owned text into a std::string and releases it; throws the
// record's failure when the text is NULL.
inline std::string take(vesk_owned_str out, vesk_error &err) {
    if (!out.ptr) raise(err);
    struct release {
        vesk_owned_str *s;
        ~release() { vesk_owned_str_free(s); }
    } guard{&out};
    return std::string(out.ptr, static_cast<std::size_t>(out.len));
}

// The columns every row of `container` must carry, as views into the
// document (valid until it changes); empty when nothing is checked: not a
// table or keyed table, or one without columns.
inline std::vector<std::string_view> columns_of(const vesk_doc *doc, vesk_node container) {
    std::vector<std::string_view> names;
    switch (vesk_node_kind(doc, container)) {
    case VESK_KIND_TABLE:
        for (std::uint64_t i = 0, n = vesk_table_col_count(doc, container); i < n; ++i)
            names.push_back(view(vesk_table_col_name(doc, container, i)));
        break;
    case VESK_KIND_KEYED_TABLE:
        if (vesk_node first = vesk_keyed_table_row_at(doc, container, 0)) {
            for (std::uint64_t i = 0, n = vesk_row_col_count(doc, first); i < n; ++i)
                names.push_back(view(vesk_row_col_name_at(doc, first, i)));
        } else {
            for (std::uint64_t i = 0, n = vesk_keyed_table_col_count(doc, container); i < n; ++i)
                names.push_back(view(vesk_keyed_table_col_name(doc, container, i)));
        }
        break;
    default: break;
    }
    return names;
}

inline bool has_name(const std::vector<std::string_view> &names, std::string_view name) noexcept {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

inline bool row_has_cell(const vesk_doc *doc, vesk_node row, std::string_view name) noexcept {
    for (std::uint64_t i = 0, n = vesk_row_col_count(doc, row); i < n; ++i)
        if (view(vesk_row_col_name_at(doc, row, i)) == name) return true;
    return false;
}

// "name, role": the columns for a message.
inline std::string joined(const std::vector<std::string_view> &names) {
    std::string text;
    for (std::string_view n : names) {
        if (!text.empty()) text += ", ";
        text += n;
    }
    return text;
}

// "row 1 of the table" or "row 'pro' of the keyed table": `row`, found in
// `container` by handle (positions count from 0, as table::operator[]).
inline std::string row_name(const vesk_doc *doc, vesk_node container, vesk_node row) {
    if (vesk_node_kind(doc, container) == VESK_KIND_KEYED_TABLE) {
        for (std::uint64_t i = 0, n = vesk_keyed_table_row_count(doc, container); i < n; ++i)
            if (vesk_keyed_table_row_at(doc, container, i) == row)
                return "row '" + std::string(view(vesk_keyed_table_row_key_at(doc, container, i))) +
                       "' of the keyed table";
        return "a row of the keyed table";
    }
    for (std::uint64_t i = 0, n = vesk_table_row_count(doc, container); i < n; ++i)
        if (vesk_table_row_at(doc, container, i) == row) return "row " + std::to_string(i) + " of the table";
    return "a row of the table";
}

// Checks that the free row `row`, about to become `place` ("row 2 of the
// table"), carries exactly `columns`: throws column_error for its first cell
// (in cell order) that names no column, else for the first column it lacks,
// unless `fill` is set; then gives it an empty cell for each column it lacks.
// Nothing is changed before every check has passed.
inline void fit_row(vesk_doc *doc, vesk_node row, const std::vector<std::string_view> &columns,
                    const std::string &place, bool fill) {
    if (columns.empty()) return;
    for (std::uint64_t i = 0, n = vesk_row_col_count(doc, row); i < n; ++i) {
        std::string_view name = view(vesk_row_col_name_at(doc, row, i));
        if (!has_name(columns, name))
            throw column_error(place + " has no column '" + std::string(name) + "' (its columns: " +
                               joined(columns) + ")");
    }
    std::vector<std::string> missing;
    for (std::string_view column : columns) {
        if (row_has_cell(doc, row, column) || std::find(missing.begin(), missing.end(), column) != missing.end())
            continue;
        if (!fill)
            throw column_error(place + " lacks column '" + std::string(column) + "' (its columns: " +
                               joined(columns) + ")");
        missing.emplace_back(column);
    }
    for (const std::string &column : missing) check(vesk_row_set(doc, row, column.data(), column.size(), "", 0));
}

// Positions 0..size of a container, read through `element`: the shared shape of
// every iterator below. Positions are read when dereferenced, so iterating
// reflects the container as it is then.
template <class Owner, class Value>
class position_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    position_iterator(Owner owner, std::uint64_t pos) noexcept : owner_(owner), pos_(pos) {}

    Value operator*() const { return owner_.element(pos_); }
    position_iterator &operator++() noexcept {
        ++pos_;
        return *this;
    }
    position_iterator operator++(int) noexcept {
        position_iterator before = *this;
        ++pos_;
        return before;
    }
    friend bool operator==(const position_iterator &a, const position_iterator &b) noexcept {
        return a.pos_ == b.pos_;
    }
    friend bool operator!=(const position_iterator &a, const position_iterator &b) noexcept {
        return a.pos_ != b.pos_;
    }

private:
    Owner owner_;
    std::uint64_t pos_;
};

} // namespace detail

class string;
class block;
class array;
class table;
class keyed_table;
class row;

// Any node, or the null reference (handle 0) that readers give for nothing.
class node {
public:
    node() noexcept = default;
    node(vesk_doc *doc, vesk_node handle) noexcept : doc_(doc), handle_(handle) {}

    vesk_doc *doc() const noexcept { return doc_; }
    vesk_node handle() const noexcept { return handle_; }
    vesk::kind kind() const noexcept { return static_cast<vesk::kind>(vesk_node_kind(doc_, handle_)); }
    // True for a live node; false for the null reference and released nodes.
    explicit operator bool() const noexcept { return kind() != vesk::kind::none; }

    // True when the node is of T's kind.
    template <class T> bool is() const noexcept { return kind() == T::node_kind; }
    // The node as a T; throws status_error(VESK_WRONG_KIND) when it is not one.
    template <class T> T as() const {
        if (!is<T>()) throw status_error(VESK_WRONG_KIND);
        return T(doc_, handle_);
    }

    // The comment on the lines above the node's entry or row (without '#').
    std::string_view comment() const noexcept { return detail::view(vesk_node_comment_get(doc_, handle_)); }
    void set_comment(std::string_view text) const {
        detail::check(vesk_node_comment_set(doc_, handle_, text.data(), text.size()));
    }

    // The node's value written alone, without key, comment or final line
    // break; each level indented by `indent`.
    std::string dump(std::string_view indent = "\t") const {
        vesk_error err{};
        return detail::take(vesk_node_serialize(doc_, handle_, indent.data(), indent.size(), &err), err);
    }

    friend bool operator==(const node &a, const node &b) noexcept {
        return a.doc_ == b.doc_ && a.handle_ == b.handle_;
    }
    friend bool operator!=(const node &a, const node &b) noexcept { return !(a == b); }

protected:
    // The handle of a node to attach here; a handle is only meaningful in
    // its own document.
    vesk_node attachable(const node &child) const {
        if (child.doc_ != doc_) throw status_error(VESK_INVALID);
        return child.handle_;
    }

    vesk_doc *doc_ = nullptr;
    vesk_node handle_ = 0;
};

// Arrays, tables and keyed tables have a header comment: the comment lines
// right after the opening bracket.
class sequence_node : public node {
public:
    using node::node;

    std::string_view header_comment() const noexcept {
        return detail::view(vesk_node_header_comment_get(doc_, handle_));
    }
    void set_header_comment(std::string_view text) const {
        detail::check(vesk_node_header_comment_set(doc_, handle_, text.data(), text.size()));
    }
};

class string : public node {
public:
    static constexpr vesk::kind node_kind = vesk::kind::string;
    using node::node;

    std::string_view value() const noexcept { return detail::view(vesk_string_get(doc_, handle_)); }
    void set(std::string_view text) const { detail::check(vesk_string_set(doc_, handle_, text.data(), text.size())); }
};

// One entry of a block: its key (a view) and its value.
struct entry {
    std::string_view key;
    node value;
};

class block : public node {
public:
    static constexpr vesk::kind node_kind = vesk::kind::block;
    using node::node;
    using iterator = detail::position_iterator<block, entry>;

    std::uint64_t size() const noexcept { return vesk_map_len(doc_, handle_); }
    bool empty() const noexcept { return size() == 0; }
    entry element(std::uint64_t pos) const noexcept {
        return {detail::view(vesk_map_key_at(doc_, handle_, pos)), node(doc_, vesk_map_value_at(doc_, handle_, pos))};
    }
    iterator begin() const noexcept { return {*this, 0}; }
    iterator end() const noexcept { return {*this, size()}; }

    // The value under the key; the null reference when absent.
    node find(std::string_view key) const noexcept {
        return node(doc_, vesk_map_get(doc_, handle_, key.data(), key.size()));
    }
    bool contains(std::string_view key) const noexcept {
        return vesk_map_get(doc_, handle_, key.data(), key.size()) != 0;
    }
    // The text of the string under the key; empty when the key is absent or
    // holds a container.
    std::string_view get(std::string_view key) const noexcept {
        return detail::view(vesk_string_get(doc_, vesk_map_get(doc_, handle_, key.data(), key.size())));
    }

    // Stores a free-standing node under the key (replacing and releasing the
    // value there, or appending the entry).
    void set(std::string_view key, node value) const {
        detail::check(vesk_map_set(doc_, handle_, key.data(), key.size(), attachable(value)));
    }
    // Stores text under the key: sets the string already there, so that its
    // comment stays; otherwise stores a new string node (replacing a
    // container, or appending the entry).
    void set(std::string_view key, std::string_view text) const {
        vesk_node current = vesk_map_get(doc_, handle_, key.data(), key.size());
        if (vesk_node_kind(doc_, current) == VESK_KIND_STRING) {
            detail::check(vesk_string_set(doc_, current, text.data(), text.size()));
            return;
        }
        set(key, node(doc_, detail::new_string(doc_, text)));
    }
    void set(std::string_view key, const char *text) const { set(key, std::string_view(text)); }
    // Removes the entry and releases its value; false when the key is absent.
    bool erase(std::string_view key) const {
        return detail::removed(vesk_map_remove(doc_, handle_, key.data(), key.size()));
    }

    // Orders this block and every block below it in place, by key (or
    // lightest weight first); handles stay valid.
    void order() const noexcept { vesk_node_order(doc_, handle_); }
    void order(const std::vector<std::pair<std::string, float>> &weights) const;
};

class array : public sequence_node {
public:
    static constexpr vesk::kind node_kind = vesk::kind::array;
    using sequence_node::sequence_node;
    using iterator = detail::position_iterator<array, node>;

    std::uint64_t size() const noexcept { return vesk_array_len(doc_, handle_); }
    bool empty() const noexcept { return size() == 0; }
    node element(std::uint64_t pos) const noexcept { return node(doc_, vesk_array_get(doc_, handle_, pos)); }
    // The item at `pos`; the null reference past the end.
    node operator[](std::uint64_t pos) const noexcept { return element(pos); }
    iterator begin() const noexcept { return {*this, 0}; }
    iterator end() const noexcept { return {*this, size()}; }

    void push(node item) const { detail::check(vesk_array_push(doc_, handle_, attachable(item))); }
    // Appends a new string node holding the text.
    void push(std::string_view text) const { push(node(doc_, detail::new_string(doc_, text))); }
    void push(const char *text) const { push(std::string_view(text)); }
    // Replaces (and releases) the item at `pos`.
    void set(std::uint64_t pos, node item) const {
        detail::check(vesk_array_set(doc_, handle_, pos, attachable(item)));
    }
    // Removes and releases the item at `pos`.
    void erase(std::uint64_t pos) const { detail::check(vesk_array_remove(doc_, handle_, pos)); }

    // Orders every block below this array in place, by key.
    void order() const noexcept { vesk_node_order(doc_, handle_); }
};

// One cell of a row: its column name and value, both views.
struct cell {
    std::string_view name;
    std::string_view value;
};

class row : public node {
public:
    static constexpr vesk::kind node_kind = vesk::kind::row;
    using iterator = detail::position_iterator<row, cell>;

    row() noexcept = default;
    // A row whose table is unknown (free-standing, or taken with node::as):
    // its cells are not checked against any columns.
    row(vesk_doc *doc, vesk_node handle) noexcept : node(doc, handle) {}
    // A row of the table or keyed table `container`, whose cell edits are
    // checked against its columns.
    row(vesk_doc *doc, vesk_node handle, vesk_node container) noexcept : node(doc, handle), container_(container) {}

    // The table or keyed table this row was reached through; 0 when unknown.
    vesk_node container() const noexcept { return container_; }

    std::uint64_t size() const noexcept { return vesk_row_col_count(doc_, handle_); }
    bool empty() const noexcept { return size() == 0; }
    cell element(std::uint64_t pos) const noexcept {
        return {detail::view(vesk_row_col_name_at(doc_, handle_, pos)),
                detail::view(vesk_row_col_value_at(doc_, handle_, pos))};
    }
    iterator begin() const noexcept { return {*this, 0}; }
    iterator end() const noexcept { return {*this, size()}; }

    // The value of the cell named `column`; empty when there is none.
    std::string_view get(std::string_view column) const noexcept {
        return detail::view(vesk_row_get(doc_, handle_, column.data(), column.size()));
    }
    // Sets the cell in place, or appends it when the column is not there.
    // Throws column_error when the row's table has no such column.
    void set(std::string_view column, std::string_view value) const {
        if (checked()) {
            const std::vector<std::string_view> columns = detail::columns_of(doc_, container_);
            if (!columns.empty() && !detail::has_name(columns, column))
                throw column_error(detail::row_name(doc_, container_, handle_) + " has no column '" +
                                   std::string(column) + "' (its columns: " + detail::joined(columns) + ")");
        }
        detail::check(vesk_row_set(doc_, handle_, column.data(), column.size(), value.data(), value.size()));
    }
    // Removes the cell; false when the column is not there. Throws
    // column_error when the cell is one of its table's columns.
    bool erase(std::string_view column) const {
        if (checked() && detail::row_has_cell(doc_, handle_, column)) {
            const std::vector<std::string_view> columns = detail::columns_of(doc_, container_);
            if (detail::has_name(columns, column))
                throw column_error(detail::row_name(doc_, container_, handle_) + " must keep its cell '" +
                                   std::string(column) + "': every row carries every column");
        }
        return detail::removed(vesk_row_remove(doc_, handle_, column.data(), column.size()));
    }

private:
    // Whether edits are checked: a live row reached through its table (a
    // released one is left to the C function to refuse).
    bool checked() const noexcept { return container_ != 0 && vesk_node_kind(doc_, handle_) == VESK_KIND_ROW; }

    vesk_node container_ = 0;
};

namespace detail {

// Whether `r`, to attach to a table, is checked against its columns: a row
// of this document not known to be attached already (anything else the C
// function refuses with its status).
inline bool attachable_row(const vesk_doc *doc, const row &r) noexcept {
    return r.doc() == doc && r.container() == 0 && vesk_node_kind(doc, r.handle()) == VESK_KIND_ROW;
}

} // namespace detail

class table : public sequence_node {
public:
    static constexpr vesk::kind node_kind = vesk::kind::table;
    using sequence_node::sequence_node;
    using iterator = detail::position_iterator<table, row>;

    std::uint64_t columns() const noexcept { return vesk_table_col_count(doc_, handle_); }
    std::string_view column(std::uint64_t pos) const noexcept {
        return detail::view(vesk_table_col_name(doc_, handle_, pos));
    }
    // Appends a column. Throws column_error when the table has rows, which
    // would lack it; a column already there may be added again (it counts
    // once).
    void add_column(std::string_view name) const {
        if (!empty() && !detail::has_name(detail::columns_of(doc_, handle_), name))
            throw column_error("the table has rows: adding column '" + std::string(name) +
                               "' would leave them without it");
        detail::check(vesk_table_col_append(doc_, handle_, name.data(), name.size()));
    }

    std::uint64_t size() const noexcept { return vesk_table_row_count(doc_, handle_); }
    bool empty() const noexcept { return size() == 0; }
    row element(std::uint64_t pos) const noexcept {
        return row(doc_, vesk_table_row_at(doc_, handle_, pos), handle_);
    }
    // The row at `pos`; the null reference past the end.
    row operator[](std::uint64_t pos) const noexcept { return element(pos); }
    iterator begin() const noexcept { return {*this, 0}; }
    iterator end() const noexcept { return {*this, size()}; }

    // Appends a free row. Throws column_error when its cells are not exactly
    // the table's columns; with fill_missing, the columns it lacks are
    // given empty cells first.
    void push(row r) const { attach(r, false); }
    void push(row r, fill_missing_t) const { attach(r, true); }
    // Replaces (and releases) the row at `pos`, checked as push does.
    void set(std::uint64_t pos, row r) const { replace(pos, r, false); }
    void set(std::uint64_t pos, row r, fill_missing_t) const { replace(pos, r, true); }
    // Removes and releases the row at `pos`.
    void erase(std::uint64_t pos) const { detail::check(vesk_table_row_remove(doc_, handle_, pos)); }

private:
    void attach(row r, bool fill) const {
        vesk_node h = attachable(r);
        if (detail::attachable_row(doc_, r))
            detail::fit_row(doc_, h, detail::columns_of(doc_, handle_), "row " + std::to_string(size()) + " of the table",
                            fill);
        detail::check(vesk_table_row_append(doc_, handle_, h));
    }
    void replace(std::uint64_t pos, row r, bool fill) const {
        vesk_node h = attachable(r);
        if (pos < size() && detail::attachable_row(doc_, r))
            detail::fit_row(doc_, h, detail::columns_of(doc_, handle_), "row " + std::to_string(pos) + " of the table",
                            fill);
        detail::check(vesk_table_row_set(doc_, handle_, pos, h));
    }
};

// One row of a keyed table with its key (a view).
struct keyed_row {
    std::string_view key;
    vesk::row row;
};

class keyed_table : public sequence_node {
public:
    static constexpr vesk::kind node_kind = vesk::kind::keyed_table;
    using sequence_node::sequence_node;
    using iterator = detail::position_iterator<keyed_table, keyed_row>;

    // The columns after `key`.
    std::uint64_t columns() const noexcept { return vesk_keyed_table_col_count(doc_, handle_); }
    std::string_view column(std::uint64_t pos) const noexcept {
        return detail::view(vesk_keyed_table_col_name(doc_, handle_, pos));
    }
    void add_column(std::string_view name) const {
        detail::check(vesk_keyed_table_col_append(doc_, handle_, name.data(), name.size()));
    }

    std::uint64_t size() const noexcept { return vesk_keyed_table_row_count(doc_, handle_); }
    bool empty() const noexcept { return size() == 0; }
    keyed_row element(std::uint64_t pos) const noexcept {
        return {detail::view(vesk_keyed_table_row_key_at(doc_, handle_, pos)),
                vesk::row(doc_, vesk_keyed_table_row_at(doc_, handle_, pos), handle_)};
    }
    iterator begin() const noexcept { return {*this, 0}; }
    iterator end() const noexcept { return {*this, size()}; }

    // The row under the key; the null reference when absent.
    vesk::row find(std::string_view key) const noexcept {
        return vesk::row(doc_, vesk_keyed_table_row_get(doc_, handle_, key.data(), key.size()), handle_);
    }
    // Stores a free row under the key (replacing and releasing the row
    // there, or appending). Throws column_error when its cells are not
    // exactly the table's columns (the first row's cell names); with
    // fill_missing, the columns it lacks are given empty cells first.
    void set(std::string_view key, vesk::row r) const { store(key, r, false); }
    void set(std::string_view key, vesk::row r, fill_missing_t) const { store(key, r, true); }
    // Removes and releases the row; false when the key is absent.
    bool erase(std::string_view key) const {
        return detail::removed(vesk_keyed_table_row_remove(doc_, handle_, key.data(), key.size()));
    }

private:
    void store(std::string_view key, vesk::row r, bool fill) const {
        vesk_node h = attachable(r);
        if (detail::attachable_row(doc_, r))
            detail::fit_row(doc_, h, detail::columns_of(doc_, handle_),
                            "row '" + std::string(key) + "' of the keyed table", fill);
        detail::check(vesk_keyed_table_row_set(doc_, handle_, key.data(), key.size(), h));
    }
};

namespace detail {

// The weights as the C functions take them: parallel arrays of
// NUL-terminated keys and floats, pointing into `weights`.
struct weight_arrays {
    explicit weight_arrays(const std::vector<std::pair<std::string, float>> &weights) {
        keys.reserve(weights.size());
        values.reserve(weights.size());
        for (const auto &[key, weight] : weights) {
            keys.push_back(key.c_str());
            values.push_back(weight);
        }
    }
    std::vector<const char *> keys;
    std::vector<float> values;
};

} // namespace detail

inline void block::order(const std::vector<std::pair<std::string, float>> &weights) const {
    detail::weight_arrays arrays(weights);
    vesk_node_order_weighted(doc_, handle_, arrays.keys.data(), arrays.values.data(), arrays.keys.size());
}

// Owns one document. Moved-from documents hold nothing.
class document {
public:
    // An empty document; throws std::bad_alloc when memory runs out.
    document() : doc_(vesk_doc_new()) {
        if (!doc_) throw std::bad_alloc();
    }
    // Takes ownership of a document from the C interface (not NULL).
    explicit document(vesk_doc *owned) noexcept : doc_(owned) {}
    document(document &&other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}
    document &operator=(document &&other) noexcept {
        if (this != &other) {
            vesk_doc_free(doc_);
            doc_ = std::exchange(other.doc_, nullptr);
        }
        return *this;
    }
    document(const document &) = delete;
    document &operator=(const document &) = delete;
    ~document() { vesk_doc_free(doc_); }

    // Parses any bytes; `source_name` prefixes error messages. Throws
    // parse_error, or error for lack of memory.
    static document parse(std::string_view text, const char *source_name = nullptr) {
        vesk_error err{};
        vesk_doc *doc = vesk_doc_parse(text.data(), text.size(), source_name, &err);
        if (!doc) detail::raise(err);
        return document(doc);
    }
    // Parses the file at `path`, named by its path in error messages. Throws
    // parse_error, or error ("could not open: " + path, "file read error").
    static document load(const std::filesystem::path &path) {
        vesk_error err{};
        vesk_doc *doc = vesk_doc_parse_file(detail::utf8_path(path).c_str(), &err);
        if (!doc) detail::raise(err);
        return document(doc);
    }

    // Writes dump(indent) to `path` so that a reader of the file sees the old
    // text or the new one, never a mix: into a new file in the same folder,
    // flushed, given the permissions of the file it replaces, then renamed
    // over it. On failure the file is as it was and the new file is removed.
    // Throws error ("could not write: " and the path), or as dump() does.
    void save(const std::filesystem::path &path, std::string_view indent = "\t") const {
        const std::string text = dump(indent);
        std::filesystem::path temporary = path;
        temporary += ".tmp-" + std::to_string(std::random_device{}());
        std::error_code ec;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            if (!out) ec = std::make_error_code(std::errc::io_error);
        }
        const std::filesystem::file_status old = std::filesystem::status(path);
        if (!ec && std::filesystem::exists(old)) std::filesystem::permissions(temporary, old.permissions(), ec);
        if (!ec) std::filesystem::rename(temporary, path, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw error("could not write: " + detail::utf8_path(path));
        }
    }

    vesk_doc *get() const noexcept { return doc_; }
    // Gives up ownership; the caller frees the result with vesk_doc_free.
    vesk_doc *release() noexcept { return std::exchange(doc_, nullptr); }

    vesk::block root() const noexcept { return vesk::block(doc_, vesk_doc_root(doc_)); }

    // The whole document as canonical text, each level indented by `indent`.
    // Throws error when a table row disagrees with its columns (possible
    // only through the C interface or a row edited before it was attached).
    std::string dump(std::string_view indent = "\t") const {
        vesk_error err{};
        return detail::take(vesk_doc_serialize(doc_, indent.data(), indent.size(), &err), err);
    }

    // Constructors of free-standing nodes, to attach with a setter; throw
    // std::bad_alloc when memory runs out.
    vesk::string new_string(std::string_view text) const {
        return vesk::string(doc_, detail::new_string(doc_, text));
    }
    vesk::block new_block() const { return made<vesk::block>(vesk_new_block(doc_)); }
    vesk::array new_array() const { return made<vesk::array>(vesk_new_array(doc_)); }
    vesk::table new_table() const { return made<vesk::table>(vesk_new_table(doc_)); }
    vesk::keyed_table new_keyed_table() const { return made<vesk::keyed_table>(vesk_new_keyed_table(doc_)); }
    vesk::row new_row() const { return made<vesk::row>(vesk_new_row(doc_)); }
    // A row holding the given cells in order.
    vesk::row new_row(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) const {
        vesk::row r = new_row();
        for (const auto &[name, value] : cells) r.set(name, value);
        return r;
    }

    // Orders every block of the document: strings before containers, then by
    // key (or heaviest weight first). The document is rebuilt: every node
    // reference taken before ends; take root() again. Unattached nodes are
    // dropped. Left as it was on failure.
    void order() noexcept { vesk_doc_order(doc_); }
    void order(const std::vector<std::pair<std::string, float>> &weights) {
        detail::weight_arrays arrays(weights);
        vesk_doc_order_weighted(doc_, arrays.keys.data(), arrays.values.data(), arrays.keys.size());
    }

private:
    template <class T> T made(vesk_node handle) const {
        if (handle == 0) throw std::bad_alloc();
        return T(doc_, handle);
    }

    vesk_doc *doc_;
};

} // namespace vesk

#endif // VESK_HPP
