/*
 * Holds a table as lines of cell tokens and turns the changes made to them into splices. The
 * constructor records each cell's span, bytes and display column, and settles whether the columns
 * line up; setCell and addRow then touch only tokens and added lines. splices() finds the changes
 * by comparing tokens with the original bytes, and its offsets are those of the unedited text, as
 * applySplices needs.
 */
#include "table_lines.h"

#include <algorithm>

#include "utf8.h"

namespace vesk_tool {

using vesk::Span;

TableLines::TableLines(const vesk::SourceMap& map, const vesk_doc* doc, vesk_node table) : map_(map) {
    const std::string_view text = map.text();
    auto add = [&](const std::vector<Span>& cells) {
        Line line;
        if (!cells.empty()) {
            const Span whole = map.lineAt(cells.front().begin);
            line.indent = std::string(map.indentAt(whole.begin));
            for (const Span& c : cells) {
                line.spans.push_back(c);
                line.original.emplace_back(text.substr(c.begin, c.size()));
                // Display width from the line's start, so the indentation counts too, and a wide
                // character takes two columns.
                line.columns.push_back(displayWidth(text.substr(whole.begin, c.begin - whole.begin)));
            }
        }
        line.tokens = line.original;
        lines_.push_back(std::move(line));
    };
    add(map.cells(table));
    const bool keyed = vesk_node_kind(doc, table) == VESK_KIND_KEYED_TABLE;
    const uint64_t count = keyed ? vesk_keyed_table_row_count(doc, table) : vesk_table_row_count(doc, table);
    for (uint64_t r = 0; r < count; ++r) {
        const vesk_node row = keyed ? vesk_keyed_table_row_at(doc, table, r) : vesk_table_row_at(doc, table, r);
        rows_.push_back(row);
        add(map.cells(row));
    }
    // The columns line up when every line has its cells where the others
    // have them, each on a line of its own.
    aligned_ = lines_.size() >= 2;
    for (std::size_t i = 0; aligned_ && i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        aligned_ = !line.spans.empty() && line.columns == lines_[0].columns &&
                   (i == 0 || map.lineAt(line.spans[0].begin).begin != map.lineAt(lines_[i - 1].spans[0].begin).begin);
    }
}

std::size_t TableLines::lineOf(vesk_node row) const {
    // The + 1 steps over the header at lines_[0]. The row must be one the constructor read: for
    // another, find gives the end, and the index is past the table's own lines.
    return static_cast<std::size_t>(std::find(rows_.begin(), rows_.end(), row) - rows_.begin()) + 1;
}

void TableLines::setCell(vesk_node row, std::size_t column, std::string token) {
    lines_[lineOf(row)].tokens[column] = std::move(token);
}

void TableLines::addRow(std::uint64_t at, std::vector<std::string> tokens, const std::string& newline) {
    Line line;
    line.tokens = std::move(tokens);
    line.added = true;
    line.at = at;
    line.newline = newline;
    line.indent = lines_.back().indent;
    lines_.push_back(std::move(line));
}

// The line's cells from its first to its last, each starting where
// `starts` says (columns past it: one space after the one before).
std::string TableLines::written(const Line& line, const std::vector<std::uint64_t>& starts) const {
    std::string out;
    // Counts from the first cell's own column, as what stands before that cell is not part of the
    // result.
    std::uint64_t column = starts.empty() ? 0 : starts[0];
    for (std::size_t i = 0; i < line.tokens.size(); ++i) {
        if (i > 0) {
            // A cell that overruns its column pushes the next one along: with starts 0 and 4, a
            // first token 6 wide puts the second at 7.
            const std::uint64_t at = std::max<std::uint64_t>(i < starts.size() ? starts[i] : 0, column + 1);
            out.append(static_cast<std::size_t>(at - column), ' ');
            column = at;
        }
        out += line.tokens[i];
        column += displayWidth(line.tokens[i]);
    }
    return out;
}

std::vector<Splice> TableLines::splices() const {
    std::vector<Splice> out;
    // Without aligned columns each changed cell is a splice of its own, so the gaps between cells
    // keep their bytes.
    if (!aligned_) {
        for (const Line& line : lines_) {
            if (line.added) {
                out.push_back({line.at, line.at, line.indent + written(line, {}) + line.newline});
                continue;
            }
            for (std::size_t i = 0; i < line.spans.size(); ++i) {
                if (line.tokens[i] != line.original[i]) out.push_back({line.spans[i].begin, line.spans[i].end, line.tokens[i]});
            }
        }
        return out;
    }
    // Each column keeps its room, grown where its widest cell now needs
    // more, by as much as keeps the least gap it had to the next column.
    const std::vector<std::uint64_t>& old = lines_[0].columns;
    std::vector<std::uint64_t> starts = old;
    bool widened = false;
    for (std::size_t c = 0; c + 1 < old.size(); ++c) {
        std::uint64_t widestBefore = 0, widest = 0;
        for (const Line& line : lines_) {
            // Added lines have no original cells, so indexing them here would run out of range.
            if (!line.added) widestBefore = std::max(widestBefore, displayWidth(line.original[c]));
            if (c < line.tokens.size()) widest = std::max(widest, displayWidth(line.tokens[c]));
        }
        const std::uint64_t room = old[c + 1] - old[c];
        // With columns at 0 and 6 and a widest cell of 4, the room is 6 and the least gap 2. A new
        // cell 7 wide moves the next column to 9; if the widest becomes 3, it stays at 6.
        starts[c + 1] = starts[c] + std::max(room, widest + (room - widestBefore));
        widened = widened || starts[c + 1] != old[c + 1];
    }
    for (const Line& line : lines_) {
        if (line.added) {
            out.push_back({line.at, line.at, line.indent + written(line, starts) + line.newline});
        } else if (widened || line.tokens != line.original) {
            // Runs from the first cell to the last, so the gaps are written anew while the
            // indentation and whatever follows the last cell stay.
            out.push_back({line.spans.front().begin, line.spans.back().end, written(line, starts)});
        }
    }
    return out;
}

}  // namespace vesk_tool
