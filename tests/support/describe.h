// Compact text form of a parsed Block, so that expected trees fit on a line:
//   string      str(text)
//   block       {key=value key=value}
//   array       [value value]          (a header comment shows as [#(c) ...])
//   table       table<f1 f2>[row row]  (fields in sorted order)
//   keyed table keyed[key:row key:row]
//   row         (field=cell field=cell)
// A comment follows what it belongs to as #(text), with each line feed shown
// as '|'; a header comment follows the word table or keyed.
// Recursive: for the small trees of tests only.
#pragma once

#include <string>

#include "reference/value.h"

namespace vesk::test {

inline void appendComment(std::string& out, const std::string& comment) {
    if (comment.empty()) return;
    out += "#(";
    for (char c : comment) out += c == '\n' ? '|' : c;
    out += ')';
}

inline void describeInto(std::string& out, const VeskValue& value);

inline void describeInto(std::string& out, const Block& block) {
    out += '{';
    const char* sep = "";
    for (const auto& [key, value] : block) {
        out += sep;
        out += key;
        out += '=';
        describeInto(out, *value);
        sep = " ";
    }
    out += '}';
}

inline void describeInto(std::string& out, const Row& row) {
    out += '(';
    const char* sep = "";
    for (const auto& [field, cell] : row.values) {
        out += sep;
        out += field + "=" + cell;
        sep = " ";
    }
    out += ')';
    appendComment(out, row.comment);
}

inline void describeInto(std::string& out, const VeskValue& value) {
    if (const auto* s = std::get_if<std::string>(&value.value)) {
        out += "str(" + *s + ")";
    } else if (const auto* b = std::get_if<Block>(&value.value)) {
        describeInto(out, *b);
    } else if (const auto* a = std::get_if<Array>(&value.value)) {
        out += '[';
        appendComment(out, a->headerComment);
        const char* sep = a->headerComment.empty() ? "" : " ";
        for (const auto& item : a->items) {
            out += sep;
            describeInto(out, *item);
            sep = " ";
        }
        out += ']';
    } else if (const auto* t = std::get_if<Table>(&value.value)) {
        out += "table";
        appendComment(out, t->headerComment);
        out += '<';
        const char* sep = "";
        for (const auto& f : t->fields()) {
            out += sep;
            out += f;
            sep = " ";
        }
        out += ">[";
        sep = "";
        for (const auto& row : t->rows) {
            out += sep;
            describeInto(out, row);
            sep = " ";
        }
        out += ']';
    } else if (const auto* k = std::get_if<KeyedTable>(&value.value)) {
        out += "keyed";
        appendComment(out, k->headerComment);
        out += '[';
        const char* sep = "";
        for (const auto& [key, row] : k->rows) {
            out += sep;
            out += key + ":";
            describeInto(out, row);
            sep = " ";
        }
        out += ']';
    }
    appendComment(out, value.comment);
}

inline std::string describe(const Block& block) {
    std::string out;
    describeInto(out, block);
    return out;
}

}  // namespace vesk::test
