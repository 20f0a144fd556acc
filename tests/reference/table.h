// Tables and keyed tables of the core model, and the Row they are made of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reference/map.h"

namespace vesk {

struct Row {
    Map<std::string> values;  // field name -> cell text, in column order
    std::string comment;
};

// Rows that all carry exactly the table's fields.
class Table {
public:
    // `fields` may list a name more than once; the set keeps it once.
    explicit Table(std::vector<std::string> fields);
    Table(Table&&) noexcept = default;
    Table& operator=(Table&&) noexcept = default;

    // Moves the row to the end when its field names are exactly `fields`;
    // otherwise throws std::invalid_argument (unknown field first, then the
    // smallest missing one) and leaves both table and row unchanged.
    void append(Row&& row);

    // Ascending byte-wise order.
    const std::vector<std::string>& fields() const noexcept { return fields_; }
    bool hasField(std::string_view name) const noexcept;

    std::vector<Row> rows;
    std::string headerComment;

private:
    std::vector<std::string> fields_;
};

struct KeyedTable {
    Map<Row> rows;  // row key -> row; the key is not among the row's values
    std::string headerComment;
};

}  // namespace vesk
