/*
 * Changes a document in place at a path of keys, positions and column names: sets a value or a
 * whole row, removes an entry, or drops a table's column. The public functions return an empty
 * string on success and otherwise the message to show. setAtPath walks the path itself because it
 * creates missing steps, while the two removals use resolve and need the place to exist. Text
 * viewed in the document is copied into strings before a change that would end the view. An error
 * does not undo steps created earlier in the same call.
 */
#include "path_edit.h"

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "input.h"
#include "node_copy.h"
#include "parse_failure.h"
#include "query.h"

namespace vesk_tool {

namespace {

// Stands for failed creations and failed stores alike; the library's status itself is not shown.
const char kNoMemory[] = "out of memory";

std::string kindName(vesk_kind kind) {
    switch (kind) {
        case VESK_KIND_STRING: return "a string";
        case VESK_KIND_BLOCK: return "a block";
        case VESK_KIND_ARRAY: return "a list";
        case VESK_KIND_TABLE: return "a table";
        case VESK_KIND_KEYED_TABLE: return "a keyed table";
        default: return "a table row";
    }
}

// The name of what `count` parts of the path lead to, for messages.
std::string where(const std::vector<std::string>& path, std::size_t count) {
    return count == 0 ? std::string("the document") : joinPath(path, count);
}

// `i` is the index of the part at fault, and the `i` parts before it name the container. With
// parts `list` and `5`, i = 1 and length 3, the message says that position 5 is past the end of
// the list.
std::string pastEnd(const std::vector<std::string>& path, std::size_t i, uint64_t length) {
    return "position " + path[i] + " is past the end of " + where(path, i) + " (length " + std::to_string(length) +
           ")";
}

std::string notPosition(const std::vector<std::string>& path, std::size_t i) {
    return where(path, i) + " is a list or table: '" + path[i] + "' is not a position";
}

// The node is made in `doc` but not attached: a deep copy when the value comes from another node,
// a string of `text` otherwise. The caller has to attach it.
vesk_node makeValue(vesk_doc* doc, const NewValue& value) {
    if (value.from) return copyNode(value.from, value.node, doc);
    return vesk_new_string(doc, value.text.data(), value.text.size());
}

// Puts the new value where `old` was (0: a new place), passing on old's
// comment; `attach` stores the node. A string replacing a string keeps the
// node itself.
std::string replace(vesk_doc* doc, vesk_node old, const NewValue& value,
                    const std::function<vesk_status(vesk_node)>& attach) {
    // Changing the text in place leaves the node where it is, with its comment, so `attach` is not
    // called.
    if (!value.from && vesk_node_kind(doc, old) == VESK_KIND_STRING) {
        return vesk_string_set(doc, old, value.text.data(), value.text.size()) == VESK_OK ? "" : kNoMemory;
    }
    const vesk_node made = makeValue(doc, value);
    if (!made) return kNoMemory;
    // Copied to a string because setting the comment on the new node changes the document and may
    // end the view.
    const std::string comment(viewText(vesk_node_comment_get(doc, old)));
    // An old comment replaces the one a copied value brought along. When the old node had none,
    // the copied value keeps its own.
    if (old && !comment.empty() && vesk_node_comment_set(doc, made, comment.data(), comment.size()) != VESK_OK) {
        return kNoMemory;
    }
    return attach(made) == VESK_OK ? "" : kNoMemory;
}

// The columns of a table or keyed table.
std::vector<std::string> columnsOf(const vesk_doc* doc, vesk_node table) {
    const bool keyed = vesk_node_kind(doc, table) == VESK_KIND_KEYED_TABLE;
    const uint64_t count = keyed ? vesk_keyed_table_col_count(doc, table) : vesk_table_col_count(doc, table);
    std::vector<std::string> columns;
    for (uint64_t c = 0; c < count; ++c) {
        // The names are copied, so the result stays good while the caller changes the table.
        columns.emplace_back(viewText(keyed ? vesk_keyed_table_col_name(doc, table, c) : vesk_table_col_name(doc, table, c)));
    }
    return columns;
}

// A new row of the table's columns, each cell `cells[i]` (empty past the
// end of `cells`); 0 when the memory runs out.
vesk_node newRow(vesk_doc* doc, const std::vector<std::string>& columns, const std::vector<std::string>& cells) {
    const vesk_node row = vesk_new_row(doc);
    // A failed vesk_new_row skips the loop and is returned as 0. Columns `a b c` with the single
    // cell `1` give `1` and two empty cells; an empty `cells` gives a blank row.
    for (std::size_t c = 0; row && c < columns.size(); ++c) {
        const std::string& cell = c < cells.size() ? cells[c] : std::string();
        if (vesk_row_set(doc, row, columns[c].data(), columns[c].size(), cell.data(), cell.size()) != VESK_OK) return 0;
    }
    return row;
}

// Reads a row as written in a table of a file into its `count` cells, by
// the reader's own rules (quoting, escapes, the number of cells). The
// reason on failure.
std::string readRow(const std::string& text, std::size_t count, std::vector<std::string>& cells) {
    // The text is pasted into a small table below, where a line break would let it add rows or
    // close the table early.
    if (text.find_first_of("\r\n") != std::string::npos) return "--row: VALUE is one row, on one line";
    if (count == 0) return "--row: the table has no columns";
    // Wraps the row in a document of its own with made-up column names, so the real names need no
    // quoting. For three columns the text is `t [`, then `c0 c1 c2`, then the row, then `]`, each
    // on its own line.
    std::string table = "t [\n";
    for (std::size_t c = 0; c < count; ++c) table += (c == 0 ? "c" : " c") + std::to_string(c);
    table += "\n" + text + "\n]\n";
    vesk_error err{};
    vesk_doc* parsed = vesk_doc_parse(table.data(), table.size(), nullptr, &err);
    if (!parsed) {
        const std::variant<ParseFailure, std::string> why = whyParseFailed(err, table);
        const ParseFailure* failure = std::get_if<ParseFailure>(&why);
        // Only the message is used: the line and column would point into the wrapper, which the
        // user never wrote.
        return "--row: " + (failure ? failure->message : std::get<std::string>(why));
    }
    const vesk_node t = vesk_map_value_at(parsed, vesk_doc_root(parsed), 0);
    if (count == 1) {
        // A header of one name reads as a list: the row is its one item after the name.
        const vesk_node cell = vesk_array_len(parsed, t) == 2 ? vesk_array_get(parsed, t, 1) : 0;
        // A length of 2 means the made-up name and one item. Several cells on the line, or an item
        // that is not a string, are refused here.
        if (vesk_node_kind(parsed, cell) != VESK_KIND_STRING) {
            vesk_doc_free(parsed);
            return "--row: the table has one column: VALUE is one cell";
        }
        cells.emplace_back(viewText(vesk_string_get(parsed, cell)));
    } else {
        const vesk_node row = vesk_table_row_at(parsed, t, 0);
        for (uint64_t c = 0; c < vesk_row_col_count(parsed, row); ++c) cells.emplace_back(viewText(vesk_row_col_value_at(parsed, row, c)));
    }
    // The cells were copied into strings above, so they outlive the parsed document. The early
    // return for a bad single cell frees it as well.
    vesk_doc_free(parsed);
    return {};
}

// Sets every cell of `row` (kept, with its comment) from `cells`.
bool setCells(vesk_doc* doc, vesk_node row, const std::vector<std::string>& columns, const std::vector<std::string>& cells) {
    // `cells` must have an entry for each column: unlike newRow, this does not fill in missing
    // ones.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (vesk_row_set(doc, row, columns[c].data(), columns[c].size(), cells[c].data(), cells[c].size()) != VESK_OK) {
            return false;
        }
    }
    return true;
}

// Sets the row `key` of a keyed table, or the row at position `pos` of a
// table (the length appends), to the row value `text`.
std::string setRow(vesk_doc* doc, vesk_node table, const std::string* key, uint64_t pos, const std::string& text) {
    const std::vector<std::string> columns = columnsOf(doc, table);
    std::vector<std::string> cells;
    // The row is read before anything is changed, so a badly written one leaves the table as it
    // was.
    const std::string why = readRow(text, columns.size(), cells);
    if (!why.empty()) return why;
    // A non-null `key` means a keyed table, and `pos` is then ignored. For a plain table the
    // caller has checked that `pos` is at most the row count, so finding no row means appending.
    vesk_node row = key ? vesk_keyed_table_row_get(doc, table, key->data(), key->size()) : vesk_table_row_at(doc, table, pos);
    if (row) return setCells(doc, row, columns, cells) ? "" : kNoMemory;
    row = newRow(doc, columns, cells);
    if (!row) return kNoMemory;
    const vesk_status status = key ? vesk_keyed_table_row_set(doc, table, key->data(), key->size(), row)
                                   : vesk_table_row_append(doc, table, row);
    return status == VESK_OK ? "" : kNoMemory;
}

// Setting a cell checks this first, because vesk_row_set is also the call that gives newRow's rows
// their columns and so cannot be relied on to refuse an unknown name.
bool hasColumn(const vesk_doc* doc, vesk_node row, const std::string& column) {
    for (uint64_t c = 0; c < vesk_row_col_count(doc, row); ++c) {
        if (viewText(vesk_row_col_name_at(doc, row, c)) == column) return true;
    }
    return false;
}

}  // namespace

// The loop walks all parts but the last, creating what is missing, and the code after it stores
// the value under the last part. With `a`, `b`, `c` on an empty document, it adds block `a`, adds
// block `b` inside it, and then sets `c` there.
std::string setAtPath(vesk_doc* doc, const std::vector<std::string>& path, const NewValue& value) {
    if (path.empty()) return "the empty path is the whole document, which is not set as one value";
    vesk_node node = vesk_doc_root(doc);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const std::string& part = path[i];
        const vesk_kind kind = vesk_node_kind(doc, node);
        uint64_t pos = 0;
        vesk_node next = 0;
        switch (kind) {
            case VESK_KIND_BLOCK:
                next = vesk_map_get(doc, node, part.data(), part.size());
                if (!next) {
                    // A missing key becomes a block, whatever the next part looks like: a part `0`
                    // after it is then a key, not a position.
                    next = vesk_new_block(doc);
                    if (!next || vesk_map_set(doc, node, part.data(), part.size(), next) != VESK_OK) return kNoMemory;
                }
                break;
            case VESK_KIND_ARRAY:
                if (!parsePosition(part, pos)) return notPosition(path, i);
                // The position equal to the length appends. In a list of 3, position 2 steps into
                // the last item, 3 adds a new block, and 4 is refused.
                if (pos == vesk_array_len(doc, node)) {
                    next = vesk_new_block(doc);
                    if (!next || vesk_array_push(doc, node, next) != VESK_OK) return kNoMemory;
                } else if (!(next = vesk_array_get(doc, node, pos))) {
                    return pastEnd(path, i, vesk_array_len(doc, node));
                }
                break;
            case VESK_KIND_TABLE:
                if (!parsePosition(part, pos)) return notPosition(path, i);
                if (pos == vesk_table_row_count(doc, node)) {
                    // The new row starts with all the table's columns and blank cells, so that the
                    // column check for the last part can find its name.
                    next = newRow(doc, columnsOf(doc, node), {});
                    if (!next || vesk_table_row_append(doc, node, next) != VESK_OK) return kNoMemory;
                } else if (!(next = vesk_table_row_at(doc, node, pos))) {
                    return pastEnd(path, i, vesk_table_row_count(doc, node));
                }
                break;
            case VESK_KIND_KEYED_TABLE:
                next = vesk_keyed_table_row_get(doc, node, part.data(), part.size());
                if (!next) {
                    next = newRow(doc, columnsOf(doc, node), {});
                    if (!next || vesk_keyed_table_row_set(doc, node, part.data(), part.size(), next) != VESK_OK) {
                        return kNoMemory;
                    }
                }
                break;
            // Standing on a row here, part `i` names a cell and at least one more part follows.
            // For `t`, `0`, `c`, `x` this happens at i = 2, and i + 2 = 4 parts are named.
            case VESK_KIND_ROW: return "a cell has no parts: " + joinPath(path, i + 2);
            default: return where(path, i) + " is a string: it has no part '" + part + "'";
        }
        node = next;
    }
    const std::size_t last = path.size() - 1;
    const std::string& part = path[last];
    uint64_t pos = 0;
    const vesk_kind kind = vesk_node_kind(doc, node);
    // A row value is taken only by a table or keyed table, so it is settled before the general
    // cases below.
    if (value.isRow) {
        if (kind == VESK_KIND_KEYED_TABLE) return setRow(doc, node, &part, 0, value.text);
        if (kind != VESK_KIND_TABLE) return "--row: " + joinPath(path, path.size()) + " is not a row of a table or keyed table";
        if (!parsePosition(part, pos)) return notPosition(path, last);
        const uint64_t length = vesk_table_row_count(doc, node);
        // A position equal to the length is let through, and setRow appends there.
        if (pos > length) return pastEnd(path, last, length);
        return setRow(doc, node, nullptr, pos, value.text);
    }
    switch (kind) {
        case VESK_KIND_BLOCK:
            // The old value is looked up first so that its comment can be passed on; for a missing
            // key the same store adds a new entry.
            return replace(doc, vesk_map_get(doc, node, part.data(), part.size()), value, [&](vesk_node child) {
                return vesk_map_set(doc, node, part.data(), part.size(), child);
            });
        case VESK_KIND_ARRAY: {
            if (!parsePosition(part, pos)) return notPosition(path, last);
            const uint64_t length = vesk_array_len(doc, node);
            if (pos > length) return pastEnd(path, last, length);
            // `length` was read before the store, so the callback still tells an append from a
            // replacement: in a list of 3, position 3 pushes and position 1 replaces.
            return replace(doc, vesk_array_get(doc, node, pos), value, [&](vesk_node child) {
                return pos == length ? vesk_array_push(doc, node, child) : vesk_array_set(doc, node, pos, child);
            });
        }
        case VESK_KIND_ROW:
            if (!hasColumn(doc, node, part)) return "no column '" + part + "' in " + where(path, last);
            if (value.from) return "a table cell holds a string, not a block or list: " + joinPath(path, path.size());
            return vesk_row_set(doc, node, part.data(), part.size(), value.text.data(), value.text.size()) == VESK_OK
                       ? ""
                       : kNoMemory;
        // The last part would name a whole row, which a plain value cannot fill, so the message
        // gives the two ways that work.
        case VESK_KIND_TABLE:
        case VESK_KIND_KEYED_TABLE:
            return where(path, last) + " is " + kindName(kind) + ": set a row's cells one at a time (" +
                   joinPath(path, path.size()) + ".COLUMN VALUE) or all at once (--row " + joinPath(path, path.size()) +
                   " 'CELL ...')";
        default: return where(path, last) + " is a string: it has no part '" + part + "'";
    }
}

std::string removeAtPath(vesk_doc* doc, const std::vector<std::string>& path) {
    if (path.empty()) return "the empty path is the whole document, which cannot be removed";
    const std::size_t last = path.size() - 1;
    Found parent;
    std::string why;
    // Only the parent is resolved, since the entry is removed through its container. A step that
    // does not exist is an error here; none is created.
    if (!resolve(doc, std::vector<std::string>(path.begin(), path.end() - 1), parent, why)) return why;
    if (parent.isCell) return "a cell has no parts: " + joinPath(path, path.size());
    const std::string& part = path[last];
    const vesk_node node = parent.node;
    const vesk_kind kind = vesk_node_kind(doc, node);
    uint64_t pos = 0;
    vesk_status status = VESK_OK;
    switch (kind) {
        case VESK_KIND_BLOCK: status = vesk_map_remove(doc, node, part.data(), part.size()); break;
        case VESK_KIND_KEYED_TABLE: status = vesk_keyed_table_row_remove(doc, node, part.data(), part.size()); break;
        case VESK_KIND_ARRAY:
        case VESK_KIND_TABLE:
            if (!parsePosition(part, pos)) return notPosition(path, last);
            // The position is not compared with the length: one past the end is left to the
            // library's status, which becomes the message at the end of the function.
            status = kind == VESK_KIND_ARRAY ? vesk_array_remove(doc, node, pos) : vesk_table_row_remove(doc, node, pos);
            break;
        case VESK_KIND_ROW: {
            // Leaves out the row's part to name the column itself: `t`, `2`, `price` becomes `t`,
            // `price`, the path that removeColumnAtPath takes.
            std::vector<std::string> column(path.begin(), path.end() - 2);
            column.push_back(part);
            return "a cell cannot be removed, since every row has every column of its table: " +
                   joinPath(path, path.size()) + " (set it to \"\" instead, or remove the column from every row with --column " +
                   joinPath(column, column.size()) + ")";
        }
        default: return where(path, last) + " is a string: it has no part '" + part + "'";
    }
    return status == VESK_OK ? "" : "nothing at " + joinPath(path, path.size());
}

// Builds a second table without the column and puts it where the old one was, instead of changing
// the old one. The order is: find the table and its parent, copy out all that is kept, build the
// new table, store it. With columns `a b c`, removing `b` turns the row `1 2 3` into `1 3`.
std::string removeColumnAtPath(vesk_doc* doc, const std::vector<std::string>& path) {
    // Two parts at least keep `tablePath` from being empty, which its back() and the shortened
    // parent path below depend on.
    if (path.size() < 2) return "--column: PATH names a column of a table: TABLE.COLUMN";
    const std::vector<std::string> tablePath(path.begin(), path.end() - 1);
    Found found;
    std::string why;
    if (!resolve(doc, tablePath, found, why)) return why;
    const vesk_node table = found.node;
    const vesk_kind kind = vesk_node_kind(doc, table);
    const bool keyed = kind == VESK_KIND_KEYED_TABLE;
    if (found.isCell || (kind != VESK_KIND_TABLE && !keyed)) {
        return "--column: " + where(tablePath, tablePath.size()) + " is not a table or keyed table";
    }
    const std::vector<std::string> columns = columnsOf(doc, table);
    const std::string& column = path.back();
    // Without this check an unknown name would rebuild the table unchanged and report success.
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
        return "no column '" + column + "' in " + where(tablePath, tablePath.size());
    }
    // The new table is stored through the parent, so the parent is found before any work is done.
    Found parent;
    const std::vector<std::string> parentPath(tablePath.begin(), tablePath.end() - 1);
    if (!resolve(doc, parentPath, parent, why)) return why;

    // Everything is read before the first change, which ends the views.
    std::vector<std::string> kept;
    for (const std::string& c : columns) {
        if (c != column) kept.push_back(c);
    }
    // Owns copies of a row's text, so nothing in it depends on the old table once the changes
    // begin. The key stays empty for a plain table.
    struct OldRow {
        std::string key, comment;
        std::vector<std::string> cells;
    };
    std::vector<OldRow> rows;
    const uint64_t count = keyed ? vesk_keyed_table_row_count(doc, table) : vesk_table_row_count(doc, table);
    for (uint64_t r = 0; r < count; ++r) {
        const vesk_node row = keyed ? vesk_keyed_table_row_at(doc, table, r) : vesk_table_row_at(doc, table, r);
        OldRow old{keyed ? std::string(viewText(vesk_keyed_table_row_key_at(doc, table, r))) : std::string(),
                   std::string(viewText(vesk_row_comment_get(doc, row))), {}};
        // Cells are read by name in the order of `kept`, so that cell i belongs to column i, as
        // newRow expects.
        for (const std::string& c : kept) old.cells.emplace_back(viewText(vesk_row_get(doc, row, c.data(), c.size())));
        rows.push_back(std::move(old));
    }
    const std::string comment(viewText(vesk_node_comment_get(doc, table)));
    const std::string header(viewText(vesk_node_header_comment_get(doc, table)));

    const vesk_node rebuilt = keyed ? vesk_new_keyed_table(doc) : vesk_new_table(doc);
    if (!rebuilt || vesk_node_comment_set(doc, rebuilt, comment.data(), comment.size()) != VESK_OK ||
        vesk_node_header_comment_set(doc, rebuilt, header.data(), header.size()) != VESK_OK) {
        return kNoMemory;
    }
    // Columns come before rows here, as in copyNode.
    for (const std::string& c : kept) {
        const vesk_status status = keyed ? vesk_keyed_table_col_append(doc, rebuilt, c.data(), c.size())
                                         : vesk_table_col_append(doc, rebuilt, c.data(), c.size());
        if (status != VESK_OK) return kNoMemory;
    }
    for (const OldRow& old : rows) {
        const vesk_node row = newRow(doc, kept, old.cells);
        if (!row || vesk_row_comment_set(doc, row, old.comment.data(), old.comment.size()) != VESK_OK) return kNoMemory;
        const vesk_status status = keyed ? vesk_keyed_table_row_set(doc, rebuilt, old.key.data(), old.key.size(), row)
                                         : vesk_table_row_append(doc, rebuilt, row);
        if (status != VESK_OK) return kNoMemory;
    }
    const std::string& place = tablePath.back();
    uint64_t pos = 0;
    // Stays in force when the parent is not a block and `place` is no position, so that case ends
    // in an error.
    vesk_status status = VESK_INVALID;
    // This store comes last: until then the new table is unattached, and a failure above leaves
    // the old one in its place.
    if (vesk_node_kind(doc, parent.node) == VESK_KIND_BLOCK) {
        status = vesk_map_set(doc, parent.node, place.data(), place.size(), rebuilt);
    } else if (parsePosition(place, pos)) {
        status = vesk_array_set(doc, parent.node, pos, rebuilt);
    }
    return status == VESK_OK ? "" : kNoMemory;
}

}  // namespace vesk_tool
