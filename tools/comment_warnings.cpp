#include "comment_warnings.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "diagnostics.h"
#include "text/store_reader.h"

namespace vesk_tool {

std::string_view commentWarningText(vesk::CommentNoteKind kind) {
    using Kind = vesk::CommentNoteKind;
    switch (kind) {
        case Kind::ByteOrderMark:
            return "the file starts with a UTF-8 byte-order mark, which is read as part of the first key";
        case Kind::OnBracketLine: return "a comment on the line of an opening brace or bracket moves above its entry";
        case Kind::ReadAsCell: return "'#' at the end of a table line is read as one more cell, not as a comment";
        case Kind::EmptyFirstLine: return "an empty comment line at the start of a comment is dropped";
        case Kind::MovesAboveNext: return "a comment at the end of a line moves above the next entry";
        case Kind::MovesBelowClose:
            return "a comment after the last entry of a block or list moves below it, above the next entry";
        case Kind::InEmptyList: return "a comment in an empty list moves above its entry";
        case Kind::AfterLastEntry: return "a comment after the last entry of the document stays at its end";
    }
    return {};
}

namespace {

// Comments after the document's last entry are not warned about: `format`
// writes them at the end as they stand (comment_places.h), and a canonical
// text may end with them.
void report(std::string_view name, const std::vector<vesk::CommentNote>& notes, const std::vector<unsigned>& dropped) {
    using Kind = vesk::CommentNoteKind;
    for (const vesk::CommentNote& note : notes) {
        if (note.kind == Kind::AfterLastEntry) continue;
        const bool placed = note.kind == Kind::OnBracketLine || note.kind == Kind::InEmptyList;
        const bool empty = placed && std::binary_search(dropped.begin(), dropped.end(), note.line);
        reportWarning(name, note.line, commentWarningText(empty ? Kind::EmptyFirstLine : note.kind));
    }
}

}  // namespace

bool warnAboutComments(const Source& source) {
    std::vector<vesk::CommentNote> notes;
    try {
        notes = vesk::readCommentNotes(source.text);
    } catch (const std::exception&) {
        return false;
    }
    report(source.name, notes, {});
    return true;
}

void warnAboutComments(std::string_view name, const vesk::SourceMap& map, const std::vector<unsigned>& dropped) {
    report(name, vesk::commentNotesOf(map), dropped);
}

}  // namespace vesk_tool
