#include "comment_warnings.h"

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
        case Kind::OnBracketLine: return "a comment on the line of an opening brace or bracket is dropped";
        case Kind::ReadAsCell: return "'#' at the end of a table line is read as one more cell, not as a comment";
        case Kind::EmptyFirstLine: return "an empty comment line at the start of a comment is dropped";
        case Kind::MovesAboveNext: return "a comment at the end of a line moves above the next entry";
        case Kind::MovesBelowClose:
            return "a comment after the last entry of a block or list moves below it, above the next entry";
        case Kind::InEmptyList: return "a comment in an empty list is dropped";
        case Kind::AfterLastEntry: return "a comment after the last entry of the document is dropped";
    }
    return {};
}

bool warnAboutComments(const Source& source) {
    std::vector<vesk::CommentNote> notes;
    try {
        notes = vesk::readCommentNotes(source.text);
    } catch (const std::exception&) {
        return false;
    }
    for (const vesk::CommentNote& note : notes) reportWarning(source.name, note.line, commentWarningText(note.kind));
    return true;
}

}  // namespace vesk_tool
