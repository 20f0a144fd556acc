#include "edit_splices.h"

#include <algorithm>

#include "doc_digest.h"
#include "entry_lines.h"
#include "input.h"
#include "query.h"
#include "render.h"
#include "text/parse_error.h"
#include "utf8.h"

namespace vesk_tool {

using vesk::Span;

namespace {

constexpr std::uint64_t kLargestRetry = 1 << 20;

bool isTable(vesk_kind kind) { return kind == VESK_KIND_TABLE || kind == VESK_KIND_KEYED_TABLE; }

// The last child of a container: entry, item or row; 0 when it has none.
vesk_node lastChildOf(const vesk_doc* doc, vesk_node node) {
    uint64_t count = 0;
    vesk_node (*at)(const vesk_doc*, vesk_node, uint64_t) = nullptr;
    switch (vesk_node_kind(doc, node)) {
        case VESK_KIND_BLOCK: count = vesk_map_len(doc, node), at = vesk_map_value_at; break;
        case VESK_KIND_ARRAY: count = vesk_array_len(doc, node), at = vesk_array_get; break;
        case VESK_KIND_TABLE: count = vesk_table_row_count(doc, node), at = vesk_table_row_at; break;
        case VESK_KIND_KEYED_TABLE: count = vesk_keyed_table_row_count(doc, node), at = vesk_keyed_table_row_at; break;
        default: return 0;
    }
    return count ? at(doc, node, count - 1) : 0;
}

// The cells of a row as its line has them: its key first in a keyed table.
std::vector<std::string> rowTokens(const vesk_doc* doc, vesk_node row, const std::string* key) {
    std::vector<std::string> tokens;
    if (key) tokens.push_back(tokenOf(*key));
    for (uint64_t c = 0; c < vesk_row_col_count(doc, row); ++c) {
        tokens.push_back(tokenOf(viewText(vesk_row_col_value_at(doc, row, c))));
    }
    return tokens;
}

}  // namespace

EditSplicer::EditSplicer(const vesk::SourceMap& map, const vesk_doc* doc, std::vector<std::string> path,
                         Layout layout)
    : map_(map), path_(std::move(path)), layout_(std::move(layout)) {
    nodes_.push_back(vesk_doc_root(doc));
    for (std::size_t i = 0; i < path_.size(); ++i) {
        const vesk_node node = nodes_.back();
        if (vesk_node_kind(doc, node) == VESK_KIND_ROW) {
            for (uint64_t c = 0; i + 1 == path_.size() && c < vesk_row_col_count(doc, node); ++c) {
                if (viewText(vesk_row_col_name_at(doc, node, c)) != path_[i]) continue;
                cell_ = true;
                const bool keyed = vesk_node_kind(doc, nodes_[nodes_.size() - 2]) == VESK_KIND_KEYED_TABLE;
                cellIndex_ = static_cast<std::size_t>(c) + (keyed ? 1 : 0);
            }
            break;
        }
        const vesk_node next = step(doc, node, path_[i]);
        if (!next) break;
        nodes_.push_back(next);
    }
    const vesk_node last = nodes_.back();
    const bool whole = nodes_.size() == path_.size() + 1;
    wasString_ = whole && vesk_node_kind(doc, last) == VESK_KIND_STRING;
    if (!whole && !cell_) lastChild_ = lastChildOf(doc, last);
    // The table whose lines change: a cell's or a row's, or one that gains a row.
    vesk_node table = 0;
    if (cell_ || (whole && vesk_node_kind(doc, last) == VESK_KIND_ROW)) {
        table = nodes_[nodes_.size() - 2];
    } else if (!whole && isTable(vesk_node_kind(doc, last))) {
        table = last;
    }
    if (table) table_ = std::make_unique<TableLines>(map_, doc, table);
}

// The unit a container's children are indented by in the text, past the
// container's own `indent`: what its first child's line starts with beyond
// that, or the text's unit.
std::string EditSplicer::unitIn(const vesk_doc* doc, vesk_node container, std::string_view indent) const {
    vesk_node first = 0;
    switch (vesk_node_kind(doc, container)) {
        case VESK_KIND_BLOCK: first = vesk_map_len(doc, container) ? vesk_map_value_at(doc, container, 0) : 0; break;
        case VESK_KIND_ARRAY: first = vesk_array_len(doc, container) ? vesk_array_get(doc, container, 0) : 0; break;
        default: return layout_.unit;
    }
    if (!first || !map_.has(first)) return layout_.unit;
    const std::uint64_t start = map_.key(first).begin;
    const std::string_view own = map_.indentAt(start);
    if (!map_.blank({map_.lineAt(start).begin, start}) || own.size() <= indent.size() || own.substr(0, indent.size()) != indent) {
        return layout_.unit;
    }
    return std::string(own.substr(indent.size()));
}

std::optional<Splice> EditSplicer::rewritten(const vesk_doc* doc, vesk_node before, vesk_node after,
                                             std::string_view name) {
    const Span value = map_.value(before);
    std::string text;
    if (before == nodes_[0]) {
        // The root has no brackets: the whole document, in canonical form.
        const OwnedText whole = renderDocument(doc, layout_.unit, name);
        if (!whole) return std::nullopt;
        for (const char c : whole.view()) text += c == '\n' ? layout_.newline : std::string(1, c);
    } else {
        Layout here = layout_;
        here.indent = std::string(map_.indentAt(value.begin));
        // A replaced node is gone from the edited document: its unit is the text's.
        if (before == after) here.unit = unitIn(doc, before, here.indent);
        text = valueText(doc, after, here, name);
        if (text.empty()) return std::nullopt;
    }
    // The comments in the span: the library writes again those of a node
    // it keeps, but not those it drops, nor any of a value replaced. A
    // comment on the opening bracket's line stays there when the new value
    // opens with a bracket too.
    const std::string_view source = map_.text();
    const std::size_t firstBreak = std::min(text.find(layout_.newline), text.size());
    const bool opens = firstBreak > 0 && (text[firstBreak - 1] == '{' || text[firstBreak - 1] == '[');
    for (const vesk::CommentLine& c : map_.comments()) {
        if (c.begin < value.begin || c.begin >= value.end) continue;
        if (c.note == vesk::CommentNoteKind::OnBracketLine && c.node == before && opens) {
            text.insert(firstBreak, source.substr(value.begin + 1, c.end - value.begin - 1));
        } else if (before != after || c.fate == vesk::CommentFate::Dropped ||
                   map_.value(c.node).begin < value.begin || map_.value(c.node).begin >= value.end) {
            // Kept only with a node written anew inside the span.
            dropped_.push_back(c.begin);
        }
    }
    return Splice{value.begin, value.end, std::move(text)};
}

std::optional<std::vector<Splice>> EditSplicer::added(const vesk_doc* doc, const std::string* key, vesk_node child,
                                                      std::string_view name) {
    const vesk_node parent = nodes_.back();
    const std::string_view text = map_.text();
    auto whole = [&]() -> std::optional<std::vector<Splice>> {
        auto one = rewritten(doc, parent, parent, name);
        if (!one) return std::nullopt;
        return std::vector<Splice>{*one};
    };
    Layout here = layout_;
    here.unit = unitIn(doc, parent, map_.indentAt(map_.value(parent).begin));
    std::uint64_t at = 0;
    std::string lead;  // the line break the text's last line lacks
    // The new line goes below the last child's lines, or a table's header.
    const bool anchored = lastChild_ || table_;
    const std::uint64_t anchor = lastChild_ ? map_.entry(lastChild_).end : table_ ? map_.header(parent).end : 0;
    if (anchored) {
        if (!restOfLineIsFree(map_, anchor)) return whole();
        if (lastChild_) here.indent = std::string(map_.indentAt(map_.key(lastChild_).begin));
        at = map_.nextLine(anchor);
        if (map_.lineBreakAt(anchor).empty()) lead = layout_.newline;
    } else if (parent == nodes_[0]) {
        at = text.size();
        if (map_.lineAt(at).begin != at) lead = layout_.newline;
    } else {
        // An empty container: the new child goes on a line of its own above
        // its closing bracket, when that stands on a line of its own.
        const Span value = map_.value(parent);
        const std::uint64_t close = value.end - 1;
        const Span closeLine = map_.lineAt(close);
        if (closeLine.begin == map_.lineAt(value.begin).begin || !map_.blank({closeLine.begin, close})) return whole();
        at = closeLine.begin;
        here.indent = std::string(map_.indentAt(close)) + here.unit;
    }
    std::vector<Splice> out;
    if (!lead.empty()) out.push_back({at, at, lead});
    if (table_) {
        const bool keyed = vesk_node_kind(doc, parent) == VESK_KIND_KEYED_TABLE;
        table_->addRow(at, rowTokens(doc, child, keyed ? key : nullptr), layout_.newline);
        for (Splice& s : table_->splices()) out.push_back(std::move(s));
        return out;
    }
    const std::string value = valueText(doc, child, here, name);
    if (value.empty()) return std::nullopt;
    std::string line = entryText(key, value, here);
    if (key && vesk_node_kind(doc, child) == VESK_KIND_STRING) {
        // Beside strings whose values line up, the new one lines up too.
        const std::uint64_t column = valueColumn(doc, parent);
        const std::size_t keyEnd = here.indent.size() + tokenOf(*key).size();
        if (column > displayWidth(line.substr(0, keyEnd))) line.insert(keyEnd, column - displayWidth(line.substr(0, keyEnd)) - 1, ' ');
    }
    out.push_back({at, at, std::move(line)});
    return out;
}

std::uint64_t EditSplicer::valueColumn(const vesk_doc* doc, vesk_node block) const {
    std::uint64_t column = 0;
    std::size_t strings = 0;
    for (uint64_t i = 0; i < vesk_map_len(doc, block); ++i) {
        const vesk_node child = vesk_map_value_at(doc, block, i);
        if (vesk_node_kind(doc, child) != VESK_KIND_STRING || !map_.has(child)) continue;
        const std::uint64_t start = map_.lineAt(map_.key(child).begin).begin;
        if (!map_.blank({start, map_.key(child).begin})) return 0;
        const std::uint64_t at = displayWidth(map_.text().substr(start, map_.value(child).begin - start));
        if (strings++ > 0 && at != column) return 0;
        column = at;
    }
    return strings >= 2 ? column : 0;
}

std::optional<std::vector<Splice>> EditSplicer::afterSet(const vesk_doc* doc, const NewValue& value,
                                                         std::string_view name) {
    const vesk_node target = nodes_.back();
    if (cell_) {
        table_->setCell(target, cellIndex_, tokenOf(value.text));
        return table_->splices();
    }
    if (nodes_.size() == path_.size() + 1) {
        if (value.isRow) {
            const bool keyed = vesk_node_kind(doc, nodes_[nodes_.size() - 2]) == VESK_KIND_KEYED_TABLE;
            const std::vector<std::string> tokens = rowTokens(doc, target, nullptr);
            for (std::size_t c = 0; c < tokens.size(); ++c) table_->setCell(target, c + (keyed ? 1 : 0), tokens[c]);
            return table_->splices();
        }
        if (wasString_ && !value.from) {
            const Span token = map_.value(target);
            return std::vector<Splice>{{token.begin, token.end, tokenOf(value.text)}};
        }
        Found found;
        std::string why;
        if (!resolve(doc, path_, found, why)) return std::vector<Splice>{};
        auto one = rewritten(doc, target, found.node, name);
        if (!one) return std::nullopt;
        return std::vector<Splice>{*one};
    }
    // The path led past an existing container: its new child, made with
    // whatever lies below it, is added.
    const std::size_t known = nodes_.size() - 1;
    Found found;
    std::string why;
    if (!resolve(doc, std::vector<std::string>(path_.begin(), path_.begin() + known + 1), found, why)) {
        return std::vector<Splice>{};
    }
    const vesk_kind kind = vesk_node_kind(doc, nodes_.back());
    const bool keyed = kind == VESK_KIND_BLOCK || kind == VESK_KIND_KEYED_TABLE;
    return added(doc, keyed ? &path_[known] : nullptr, found.node, name);
}

vesk_node EditSplicer::container() const {
    const bool whole = nodes_.size() == path_.size() + 1;
    if (cell_) return nodes_[nodes_.size() - 2];
    if (whole) return nodes_.size() >= 2 ? nodes_[nodes_.size() - 2] : nodes_[0];
    return nodes_.back();
}

unsigned EditSplicer::containerLine() const {
    return vesk::positionAt(map_.text(), map_.value(container()).begin).line;
}

std::optional<std::pair<Span, std::uint64_t>> EditSplicer::region(const vesk_doc* doc,
                                                                   const std::vector<Splice>& splices) const {
    const vesk_node node = container();
    if (node == nodes_[0]) return std::nullopt;
    // The container as the edited document has it: found again by its
    // path, since removing a column puts a new table in its place.
    const std::size_t depth = static_cast<std::size_t>(std::find(nodes_.begin(), nodes_.end(), node) - nodes_.begin());
    Found found;
    std::string why;
    if (!resolve(doc, std::vector<std::string>(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(depth)), found,
                 why) || found.isCell) {
        return std::nullopt;
    }
    Span span = map_.value(node);
    // Read alone only where every splice lies inside the value; a splice
    // at its edge could join it to what stands around it.
    for (const Splice& s : splices) {
        if (s.begin <= span.begin || s.end >= span.end) return std::nullopt;
    }
    for (const Splice& s : splices) span.end += s.bytes.size() - (s.end - s.begin);
    return std::make_pair(span, digestOf(doc, found.node));
}

std::optional<Splice> EditSplicer::retry(const vesk_doc* doc, const std::vector<Splice>& splices,
                                         std::string_view name) {
    const vesk_node node = container();
    if (node == nodes_[0] || !vesk_node_kind(doc, node)) return std::nullopt;
    // A large container is left to --canonical: its canonical form is made
    // before it is known to be needed, and indenting deep nesting costs
    // its depth times its size (a 6 MB text nested a million levels deep
    // took 23 GB).
    if (map_.value(node).size() > kLargestRetry) return std::nullopt;
    const std::size_t dropped = dropped_.size();
    std::optional<Splice> whole = rewritten(doc, node, node, name);
    retryDropped_.assign(dropped_.begin() + static_cast<std::ptrdiff_t>(dropped), dropped_.end());
    dropped_.resize(dropped);
    if (!whole) return std::nullopt;
    // Every splice lies inside the container's value, which they grow or
    // shrink by what they write less what they replace.
    for (const Splice& s : splices) whole->end += s.bytes.size() - (s.end - s.begin);
    return whole;
}

std::vector<Splice> EditSplicer::removal() const {
    if (nodes_.size() != path_.size() + 1) return {};
    const vesk_node target = nodes_.back();
    const EntryLines lines = entryLines(map_, target);
    if (lines.own) {
        // Between two blank lines (or a blank line and the text's start),
        // one of them goes too, so that a group does not leave a gap of two.
        const std::uint64_t size = map_.text().size();
        const bool blankBefore = lines.begin == 0 || map_.blank(map_.lineBefore(lines.begin));
        const bool blankAfter = lines.end < size && map_.blankLine(lines.end);
        return {{lines.begin, blankBefore && blankAfter ? map_.nextLine(lines.end) : lines.end, ""}};
    }
    // It shares a line: it goes with the blanks after it.
    std::uint64_t end = lines.end;
    const std::uint64_t lineEnd = map_.lineAt(end).end;
    while (end < lineEnd && map_.blank({end, end + 1})) ++end;
    return {{lines.begin, end, ""}};
}

std::vector<Splice> EditSplicer::columnRemoval(const vesk_doc* doc) const {
    if (path_.empty() || nodes_.size() < path_.size()) return {};
    const vesk_node table = nodes_[path_.size() - 1];
    const bool keyed = vesk_node_kind(doc, table) == VESK_KIND_KEYED_TABLE;
    const uint64_t columns = keyed ? vesk_keyed_table_col_count(doc, table) : vesk_table_col_count(doc, table);
    std::size_t index = 0;
    for (uint64_t c = 0; c < columns; ++c) {
        const std::string_view name =
            viewText(keyed ? vesk_keyed_table_col_name(doc, table, c) : vesk_table_col_name(doc, table, c));
        if (name == path_.back()) index = static_cast<std::size_t>(c) + (keyed ? 1 : 0);
    }
    std::vector<Splice> out;
    // The cell goes with the room up to the next one, so that aligned
    // columns after it stay aligned; the last cell with the room before it.
    auto cut = [&](vesk_node line) {
        const std::vector<Span> cells = map_.cells(line);
        if (index >= cells.size()) return;
        if (index + 1 < cells.size()) {
            out.push_back({cells[index].begin, cells[index + 1].begin, ""});
        } else if (index > 0) {
            out.push_back({cells[index - 1].end, cells[index].end, ""});
        }
    };
    cut(table);
    const uint64_t rows = keyed ? vesk_keyed_table_row_count(doc, table) : vesk_table_row_count(doc, table);
    for (uint64_t r = 0; r < rows; ++r) cut(keyed ? vesk_keyed_table_row_at(doc, table, r) : vesk_table_row_at(doc, table, r));
    return out;
}

}  // namespace vesk_tool
