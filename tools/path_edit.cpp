#include "path_edit.h"

#include <functional>

#include "input.h"
#include "node_copy.h"
#include "query.h"

namespace vesk_tool {

namespace {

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

std::string pastEnd(const std::vector<std::string>& path, std::size_t i, uint64_t length) {
    return "position " + path[i] + " is past the end of " + where(path, i) + " (length " + std::to_string(length) +
           ")";
}

std::string notPosition(const std::vector<std::string>& path, std::size_t i) {
    return where(path, i) + " is a list or table: '" + path[i] + "' is not a position";
}

vesk_node makeValue(vesk_doc* doc, const NewValue& value) {
    if (value.from) return copyNode(value.from, value.node, doc);
    return vesk_new_string(doc, value.text.data(), value.text.size());
}

// Puts the new value where `old` was (0: a new place), passing on old's
// comment; `attach` stores the node. A string replacing a string keeps the
// node itself.
std::string replace(vesk_doc* doc, vesk_node old, const NewValue& value,
                    const std::function<vesk_status(vesk_node)>& attach) {
    if (!value.from && vesk_node_kind(doc, old) == VESK_KIND_STRING) {
        return vesk_string_set(doc, old, value.text.data(), value.text.size()) == VESK_OK ? "" : kNoMemory;
    }
    const vesk_node made = makeValue(doc, value);
    if (!made) return kNoMemory;
    const std::string comment(viewText(vesk_node_comment_get(doc, old)));
    if (old && !comment.empty() && vesk_node_comment_set(doc, made, comment.data(), comment.size()) != VESK_OK) {
        return kNoMemory;
    }
    return attach(made) == VESK_OK ? "" : kNoMemory;
}

bool hasColumn(const vesk_doc* doc, vesk_node row, const std::string& column) {
    for (uint64_t c = 0; c < vesk_row_col_count(doc, row); ++c) {
        if (viewText(vesk_row_col_name_at(doc, row, c)) == column) return true;
    }
    return false;
}

}  // namespace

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
                    next = vesk_new_block(doc);
                    if (!next || vesk_map_set(doc, node, part.data(), part.size(), next) != VESK_OK) return kNoMemory;
                }
                break;
            case VESK_KIND_ARRAY:
                if (!parsePosition(part, pos)) return notPosition(path, i);
                if (pos == vesk_array_len(doc, node)) {
                    next = vesk_new_block(doc);
                    if (!next || vesk_array_push(doc, node, next) != VESK_OK) return kNoMemory;
                } else if (!(next = vesk_array_get(doc, node, pos))) {
                    return pastEnd(path, i, vesk_array_len(doc, node));
                }
                break;
            case VESK_KIND_TABLE:
                if (!parsePosition(part, pos)) return notPosition(path, i);
                next = vesk_table_row_at(doc, node, pos);
                if (!next) return pastEnd(path, i, vesk_table_row_count(doc, node));
                break;
            case VESK_KIND_KEYED_TABLE:
                next = vesk_keyed_table_row_get(doc, node, part.data(), part.size());
                if (!next) return "no row '" + part + "' in the keyed table " + where(path, i);
                break;
            case VESK_KIND_ROW: return "a cell has no parts: " + joinPath(path, i + 2);
            default: return where(path, i) + " is a string: it has no part '" + part + "'";
        }
        node = next;
    }
    const std::size_t last = path.size() - 1;
    const std::string& part = path[last];
    uint64_t pos = 0;
    switch (vesk_node_kind(doc, node)) {
        case VESK_KIND_BLOCK:
            return replace(doc, vesk_map_get(doc, node, part.data(), part.size()), value, [&](vesk_node child) {
                return vesk_map_set(doc, node, part.data(), part.size(), child);
            });
        case VESK_KIND_ARRAY: {
            if (!parsePosition(part, pos)) return notPosition(path, last);
            const uint64_t length = vesk_array_len(doc, node);
            if (pos > length) return pastEnd(path, last, length);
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
        case VESK_KIND_TABLE:
        case VESK_KIND_KEYED_TABLE:
            return where(path, last) + " is " + kindName(vesk_node_kind(doc, node)) +
                   ": its rows are set one cell at a time (" + joinPath(path, path.size()) + ".COLUMN)";
        default: return where(path, last) + " is a string: it has no part '" + part + "'";
    }
}

std::string removeAtPath(vesk_doc* doc, const std::vector<std::string>& path) {
    if (path.empty()) return "the empty path is the whole document, which cannot be removed";
    const std::size_t last = path.size() - 1;
    Found parent;
    std::string why;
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
            status = kind == VESK_KIND_ARRAY ? vesk_array_remove(doc, node, pos) : vesk_table_row_remove(doc, node, pos);
            break;
        case VESK_KIND_ROW:
            return "a cell cannot be removed, since every row has every column: " + joinPath(path, path.size());
        default: return where(path, last) + " is a string: it has no part '" + part + "'";
    }
    return status == VESK_OK ? "" : "nothing at " + joinPath(path, path.size());
}

}  // namespace vesk_tool
