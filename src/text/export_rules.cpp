/*
 * Checks that a table row names exactly the table's columns, and words the exceptions for rows
 * that fail. The cheapest proof is tried first: names shared with the last row that passed, then
 * cells in column order, then lookups in a sorted column set kept for later rows.
 */
#include "text/export_rules.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/compiler_hints.h"

namespace vesk {

namespace {

[[noreturn]] VESK_COLD void unknownField(std::string_view field) {
    throw std::invalid_argument("Table::append \xE2\x80\x94 unknown field '" + std::string(field) + "'");
}

[[noreturn]] VESK_COLD void missingField(std::string_view field) {
    throw std::invalid_argument("Table::append \xE2\x80\x94 missing required field '" + std::string(field) + "'");
}

}  // namespace

void missingCell(std::string_view column) {
    throw std::out_of_range("OrderedMap::at \xE2\x80\x94 key not found: " + std::string(column));
}

void TableRowCheck::check(const Cells& cells) {
    // Null names prove nothing, as passed_ also starts null.
    if (cells.names() && cells.names() == passed_) return;
    // Cells name distinct fields, so cells that follow the columns one for
    // one name exactly the column set: the usual case costs no lookup.
    if (cells.size() == columns_.size()) {
        std::size_t i = 0;
        while (i < columns_.size() && cells.nameAt(i) == columns_[i]) ++i;
        if (i == columns_.size()) {
            passed_ = cells.names();
            return;
        }
    }
    if (!setBuilt_) {
        set_.assign(columns_.begin(), columns_.end());
        std::sort(set_.begin(), set_.end());
        // Columns a, b, a leave the set a, b, so cells b, a pass though the counts differ.
        set_.erase(std::unique(set_.begin(), set_.end()), set_.end());
        setBuilt_ = true;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string_view field = cells.nameAt(i);
        if (!std::binary_search(set_.begin(), set_.end(), std::string_view(field))) unknownField(field);
    }
    // Every cell names a column by now, so only gaps remain; sorted order reports the smallest.
    for (std::string_view field : set_) {
        if (cells.find(field) == Cells::npos) missingField(field);
    }
    passed_ = cells.names();
}

}  // namespace vesk
