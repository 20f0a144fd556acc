/*
 * Keeps a table's column names as a sorted list without duplicates, which lets lookups use binary
 * search. A row is checked against it in both directions, unknown names first, and moved in only
 * after both checks pass.
 */
#include "reference/table.h"

#include <algorithm>
#include <stdexcept>

namespace vesk {

Table::Table(std::vector<std::string> fields) : fields_(std::move(fields)) {
    // std::string orders by unsigned bytes, as the set of fields must.
    std::sort(fields_.begin(), fields_.end());
    // unique removes only equal neighbours, so it relies on the sort: b, a, b becomes a, b.
    fields_.erase(std::unique(fields_.begin(), fields_.end()), fields_.end());
}

bool Table::hasField(std::string_view name) const noexcept {
    auto it = std::lower_bound(fields_.begin(), fields_.end(), name,
                               [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
    return it != fields_.end() && *it == name;
}

void Table::append(Row&& row) {
    for (const auto& [field, text] : row.values) {
        if (!hasField(field)) {
            throw std::invalid_argument("Table::append \xE2\x80\x94 unknown field '" + field + "'");
        }
    }
    for (const std::string& field : fields_) {
        if (!row.values.contains(field)) {
            throw std::invalid_argument("Table::append \xE2\x80\x94 missing required field '" + field + "'");
        }
    }
    rows.push_back(std::move(row));
}

}  // namespace vesk
