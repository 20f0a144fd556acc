// What the canonical form does not keep as it was in a text: a leading
// byte-order mark, and each comment it drops, moves, or that the grammar
// reads as a table cell. The notes are made from the reader's source map
// (commentNotesOf in text/source_map.h; readCommentNotes in
// text/store_reader.h).
#pragma once

#include <cstdint>

namespace vesk {

enum class CommentNoteKind : std::uint8_t {
    ByteOrderMark,     // the text starts with a UTF-8 byte-order mark
    OnBracketLine,     // after an opening bracket on its line: dropped
    ReadAsCell,        // on a table line: one more name or cell
    EmptyFirstLine,    // an empty comment line that starts a comment: dropped
    MovesAboveNext,    // at the end of a line: moves above the next entry
    MovesBelowClose,   // after a container's last entry: moves past its closing bracket
    InEmptyList,       // in a list with no items: dropped
    AfterLastEntry,    // after the document's last entry: dropped
};

struct CommentNote {
    std::uint32_t line;  // 1-based, line breaks counted as the reader counts them
    CommentNoteKind kind;
};

}  // namespace vesk
