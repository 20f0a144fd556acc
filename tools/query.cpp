/*
 * Turns a dotted path into parts and walks a document with them. resolve starts at the root and
 * lets step choose the lookup by the kind of the current node, but handles rows itself, since a
 * cell is text and not a node. A 0 from step ends the walk, and joinPath words the reason with the
 * escapes that splitPath took away.
 */
#include "query.h"

#include <charconv>

#include "input.h"

namespace vesk_tool {

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    std::string part;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A backslash that ends the path has nothing to escape and stays as an ordinary character.
        if (path[i] == '\\' && i + 1 < path.size()) {
            part += path[++i];
        } else if (path[i] == '.') {
            parts.push_back(std::move(part));
            // A moved-from string has unspecified content, so it is cleared before reuse.
            part.clear();
        } else {
            part += path[i];
        }
    }
    // The last part is added even when empty: "a." gives "a" and "".
    parts.push_back(std::move(part));
    return parts;
}

std::string joinPath(const std::vector<std::string>& path, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count && i < path.size(); ++i) {
        if (i) joined += '.';
        for (const char c : path[i]) {
            if (c == '.' || c == '\\') joined += '\\';
            joined += c;
        }
    }
    return joined;
}

bool parsePosition(const std::string& part, uint64_t& pos) {
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data(), end, pos);
    // The whole part must be digits that fit: "12x" stops early and an overflow sets ec. Since
    // "12x" still stores 12 in pos, use pos only after true.
    return ec == std::errc() && ptr == end && !part.empty();
}

vesk_node step(const vesk_doc* doc, vesk_node node, const std::string& part) {
    uint64_t pos = 0;
    switch (vesk_node_kind(doc, node)) {
        case VESK_KIND_BLOCK: return vesk_map_get(doc, node, part.data(), part.size());
        case VESK_KIND_ARRAY: return parsePosition(part, pos) ? vesk_array_get(doc, node, pos) : 0;
        case VESK_KIND_TABLE: return parsePosition(part, pos) ? vesk_table_row_at(doc, node, pos) : 0;
        case VESK_KIND_KEYED_TABLE: return vesk_keyed_table_row_get(doc, node, part.data(), part.size());
        default: return 0;
    }
}

bool resolve(const vesk_doc* doc, const std::vector<std::string>& path, Found& found, std::string& why) {
    vesk_node node = vesk_doc_root(doc);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string& part = path[i];
        if (vesk_node_kind(doc, node) == VESK_KIND_ROW) {
            // A column must be the last part. For t.0.name.x the row is met at i = 2, and i + 2
            // puts all four parts in the message.
            if (i + 1 != path.size()) {
                why = "a cell has no parts: " + joinPath(path, i + 2);
                return false;
            }
            // A cell may hold the empty text, so presence is checked by name.
            for (uint64_t c = 0; c < vesk_row_col_count(doc, node); ++c) {
                if (viewText(vesk_row_col_name_at(doc, node, c)) == part) {
                    found.isCell = true;
                    found.cell = vesk_row_col_value_at(doc, node, c);
                    return true;
                }
            }
            why = "no column '" + part + "' in " + joinPath(path, i);
            return false;
        }
        const vesk_node next = step(doc, node, part);
        if (next == 0) {
            why = "nothing at " + joinPath(path, i + 1);
            return false;
        }
        node = next;
    }
    // An empty path skips the loop and so finds the root.
    found.node = node;
    return true;
}

}  // namespace vesk_tool
