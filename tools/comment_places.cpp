#include "comment_places.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "input.h"

namespace vesk_tool {

using vesk::CommentFate;
using vesk::CommentLine;
using vesk::CommentNoteKind;
using vesk::SourceMap;
using vesk::Span;

namespace {

// A comment line's text as the reader takes it: what follows its '#' and
// one blank after it.
std::string_view commentText(const SourceMap& map, const CommentLine& c) {
    std::string_view text = map.text().substr(c.begin + 1, c.end - c.begin - 1);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

bool droppedAs(const CommentLine& c, CommentNoteKind kind) { return c.fate == CommentFate::Dropped && c.note == kind; }

// The node whose value holds each offset (ascending) and starts last: for a
// comment line in an empty list, that list. The map knows no parents, so
// every handle the text could hold is tried; only texts with such comments
// pay for it.
std::vector<vesk_node> innermostHolding(const SourceMap& map, const std::vector<std::uint64_t>& offsets) {
    std::vector<vesk_node> found(offsets.size(), 0);
    if (offsets.empty()) return found;
    std::vector<std::uint64_t> starts(offsets.size(), 0);
    const std::uint64_t last = std::min<std::uint64_t>(map.text().size() + 1, std::numeric_limits<vesk_node>::max());
    for (std::uint64_t h = 2; h <= last; ++h) {
        const vesk_node node = static_cast<vesk_node>(h);
        if (!map.has(node)) continue;
        const Span value = map.value(node);
        for (auto it = std::lower_bound(offsets.begin(), offsets.end(), value.begin);
             it != offsets.end() && *it < value.end; ++it) {
            const std::size_t i = static_cast<std::size_t>(it - offsets.begin());
            if (found[i] == 0 || value.begin > starts[i]) {
                found[i] = node;
                starts[i] = value.begin;
            }
        }
    }
    return found;
}

// Adds comment line `c` as a line of its own to the comment of `node`: to
// the join last added, when it is that node's, or as a new join. An empty
// line that would start the node's comment is read as nothing, so it is
// left out and listed as unplaced.
void join(const SourceMap& map, CommentPlaces& places, vesk_node node, const CommentLine& c) {
    const std::string_view text = commentText(map, c);
    auto& joins = places.joins;
    if (!joins.empty() && joins.back().node == node) {
        joins.back().text.append("\n").append(text);
    } else if (!text.empty() || !map.commentsOf(node).empty()) {
        joins.push_back({node, std::string(text)});
    } else {
        places.unplaced.push_back(c.begin);
    }
}

}  // namespace

CommentPlaces commentPlacesOf(const SourceMap& map) {
    std::vector<std::uint64_t> inEmptyLists;
    for (const CommentLine& c : map.comments()) {
        if (droppedAs(c, CommentNoteKind::InEmptyList)) inEmptyLists.push_back(c.begin);
    }
    const std::vector<vesk_node> lists = innermostHolding(map, inEmptyLists);
    CommentPlaces places;
    std::size_t list = 0;
    for (const CommentLine& c : map.comments()) {
        if (droppedAs(c, CommentNoteKind::OnBracketLine)) join(map, places, c.node, c);
        if (droppedAs(c, CommentNoteKind::InEmptyList) && lists[list++] != 0) join(map, places, lists[list - 1], c);
        if (droppedAs(c, CommentNoteKind::AfterLastEntry)) {
            places.tail.append(map.text().substr(c.begin, c.end - c.begin)).append("\n");
        }
    }
    return places;
}

bool giveCommentPlaces(vesk_doc* doc, const CommentPlaces& places) {
    for (const CommentPlaces::Join& j : places.joins) {
        std::string text(viewText(vesk_node_comment_get(doc, j.node)));
        if (!text.empty()) text += '\n';
        text += j.text;
        if (vesk_node_comment_set(doc, j.node, text.data(), text.size()) != VESK_OK) return false;
    }
    return true;
}

}  // namespace vesk_tool
