/*
 * Lists the comments that the canonical form drops, moves or reads as a cell, each with its line,
 * in the order the source map gives them. A comment that stays as it was adds no note.
 */
#include "text/comment_notes.h"

#include "text/parse_error.h"
#include "text/source_map.h"

namespace vesk {

std::vector<CommentNote> commentNotesOf(const SourceMap& map) {
    const std::string_view text = map.text();
    std::vector<CommentNote> notes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") notes.push_back({1, CommentNoteKind::ByteOrderMark});
    // One walk over the text for all the lines.
    SourcePos pos;
    std::uint64_t from = 0;
    for (const CommentLine& c : map.comments()) {
        CommentNoteKind kind;
        switch (c.fate) {
            case CommentFate::Dropped: kind = c.note; break;
            case CommentFate::Cell: kind = CommentNoteKind::ReadAsCell; break;
            default:
                if (c.trailing) {
                    kind = CommentNoteKind::MovesAboveNext;
                } else if (c.carried) {
                    kind = CommentNoteKind::MovesBelowClose;
                } else {
                    continue;
                }
        }
        const SourcePos step = positionAt(text.substr(static_cast<std::size_t>(from)), c.begin - from);
        pos.line += step.line - 1;
        from = c.begin;
        notes.push_back({pos.line, kind});
    }
    return notes;
}

}  // namespace vesk
