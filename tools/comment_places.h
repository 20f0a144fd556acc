// Places in the canonical form for the comment lines it has none for, so
// that writing a document in canonical form keeps every comment line: a
// comment on an opening bracket's line, and the comments in an empty list
// (written as "[]", with no room for any), join the comment above their
// container's entry, and the comments after the document's last entry are
// written after the document's text.
// The places are found in a source map and given to a document read from
// the same text (its handles are the map's), so that the map can be let go
// of before the document is read.
#pragma once

#include <string>
#include <vector>

#include "text/source_map.h"
#include "vesk.h"

namespace vesk_tool {

struct CommentPlaces {
    // Comment text (the lines after their '#' and one blank, joined by line
    // feeds, as the reader makes a comment) to append to the comment of
    // `node`.
    struct Join {
        vesk_node node = 0;
        std::string text;
    };
    std::vector<Join> joins;
    // The comment lines after the document's last entry, each as written
    // from its '#' on and ended by a line feed.
    std::string tail;
    // Where the empty comment lines ('#' alone) lie that would start their
    // node's comment, which a reader drops, so they are left out: ascending.
    std::vector<std::uint64_t> unplaced;
};

// The places for the comment lines of the map's text that the canonical
// form drops. Throws std::bad_alloc.
CommentPlaces commentPlacesOf(const vesk::SourceMap& map);

// Appends each join's text to its node's comment, on a line of its own.
// False when memory runs out.
bool giveCommentPlaces(vesk_doc* doc, const CommentPlaces& places);

}  // namespace vesk_tool
