// The lines of a table as its text has them, and new cells laid out to
// match: in a table whose columns line up, a new or changed cell is padded
// to its column, and a cell too wide for its column widens it on every
// line of that table (and only there); elsewhere cells stand one space
// apart, as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splice.h"
#include "text/source_map.h"
#include "vesk.h"

namespace vesk_tool {

class TableLines {
public:
    // The header and rows of table (or keyed table) `table` of `doc`,
    // the document the map was read with, before it is edited; the map
    // must outlive this.
    TableLines(const vesk::SourceMap& map, const vesk_doc* doc, vesk_node table);

    // Cell `column` of row `row` becomes `token` (a keyed row's key is
    // cell 0, as in the text).
    void setCell(vesk_node row, std::size_t column, std::string token);
    // A new line of `tokens` at offset `at` (a line's start), indented as
    // the table's last line and ending in `newline`.
    void addRow(std::uint64_t at, std::vector<std::string> tokens, const std::string& newline);

    // The splices for every line that changes.
    std::vector<Splice> splices() const;

private:
    struct Line {
        std::vector<vesk::Span> spans;       // the cells as the text has them
        std::vector<std::string> original;   // and their bytes
        std::vector<std::string> tokens;     // what they become
        std::vector<std::uint64_t> columns;  // where each cell starts, in characters from the line's start
        bool added = false;
        std::uint64_t at = 0;  // an added line's place
        std::string indent, newline;
    };
    std::size_t lineOf(vesk_node row) const;
    std::string written(const Line& line, const std::vector<std::uint64_t>& starts) const;

    const vesk::SourceMap& map_;
    std::vector<Line> lines_;       // the header first, then the rows in text order
    std::vector<vesk_node> rows_;   // lines_[i + 1] is row rows_[i]
    bool aligned_ = false;
};

}  // namespace vesk_tool
