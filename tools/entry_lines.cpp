#include "entry_lines.h"

#include <algorithm>
#include <vector>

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
    const Span entry = map.entry(h);
    const Span first = map.lineAt(map.key(h).begin);
    const std::uint64_t start = std::min(map.key(h).begin, map.value(h).begin);
    if (!map.blank({first.begin, start}) || !restOfLineIsFree(map, entry.end)) return {entry.begin, entry.end, false};
    EntryLines lines{first.begin, map.nextLine(entry.end), true};
    // Own comment lines, walking up from the entry's first line: each must
    // end the line right above the one below it.
    const std::vector<std::size_t> comments = map.commentsOf(h);
    for (auto it = comments.rbegin(); it != comments.rend(); ++it) {
        const CommentLine& c = map.comments()[*it];
        if (c.fate != CommentFate::Comment || c.trailing || c.carried) break;
        if (map.nextLine(c.begin) != lines.begin || !map.blank({map.lineAt(c.begin).begin, c.begin})) break;
        lines.begin = map.lineAt(c.begin).begin;
    }
    return lines;
}

}  // namespace vesk_tool
