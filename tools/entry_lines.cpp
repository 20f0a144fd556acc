#include "entry_lines.h"

#include <algorithm>

namespace vesk_tool {

using vesk::CommentFate;
using vesk::CommentLine;
using vesk::SourceMap;
using vesk::Span;

bool restOfLineIsFree(const SourceMap& map, std::uint64_t offset) {
    const Span line = map.lineAt(offset);
    const auto& comments = map.comments();
    const auto it = std::lower_bound(comments.begin(), comments.end(), offset,
                                     [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
    const std::uint64_t content = it != comments.end() && it->begin < line.end ? it->begin : line.end;
    return map.blank({offset, content});
}

EntryLines entryLines(const SourceMap& map, vesk_node h) {
    // Each lookup of the map lexes the node's tokens again: two lookups, not
    // the five that took a quarter of the instructions of sorting a 4 MB file.
    const Span entry = map.entry(h);
    const std::uint64_t start = map.key(h).begin;  // the key, or the value where there is none
    const Span first = map.lineAt(start);
    const Span last = map.lineAt(entry.end);
    if (!map.blank({first.begin, start}) || !restOfLineIsFree(map, entry.end)) {
        return {entry.begin, entry.end, false, last.end};
    }
    EntryLines lines{first.begin, map.nextLine(entry.end), true, last.end};
    // Own comment lines, walking up from the entry's first line through the
    // run of comment lines bound to the node right before it (as
    // commentsOf finds them): each must end the line right above the one
    // below it.
    const auto& comments = map.comments();
    auto it = std::lower_bound(comments.begin(), comments.end(), start,
                               [](const CommentLine& c, std::uint64_t at) { return c.begin < at; });
    for (; it != comments.begin(); --it) {
        const CommentLine& c = *(it - 1);
        if (c.node != h || c.fate != CommentFate::Comment || c.trailing || c.carried) break;
        if (map.nextLine(c.begin) != lines.begin || !map.blank({map.lineAt(c.begin).begin, c.begin})) break;
        lines.begin = map.lineAt(c.begin).begin;
    }
    return lines;
}

}  // namespace vesk_tool
