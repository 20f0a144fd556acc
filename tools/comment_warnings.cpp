/*
 * Turns comment notes into warning lines on standard error, worded for whichever reader is meant.
 * Both public functions obtain notes, one from a source's text and the other from a source map,
 * and pass them to a shared loop that filters, rewords and prints them in the order given.
 */
#include "comment_warnings.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "diagnostics.h"
#include "text/store_reader.h"

namespace vesk_tool {

std::string_view commentWarningText(vesk::CommentNoteKind kind, Reader reader) {
    using Kind = vesk::CommentNoteKind;
    const bool format = reader == Reader::Format;
    switch (kind) {
        case Kind::ByteOrderMark:
            return "the file starts with a UTF-8 byte-order mark, which is read as part of the first key";
        case Kind::OnBracketLine:
            return format ? "a comment on the line of an opening brace or bracket moves above its entry"
                          : "a comment on the line of an opening brace or bracket is dropped";
        case Kind::ReadAsCell: return "'#' at the end of a table line is read as one more cell, not as a comment";
        case Kind::EmptyFirstLine: return "an empty comment line at the start of a comment is dropped";
        case Kind::MovesAboveNext: return "a comment at the end of a line moves above the next entry";
        case Kind::MovesBelowClose:
            return "a comment after the last entry of a block or list moves below it, above the next entry";
        case Kind::InEmptyList:
            return format ? "a comment in an empty list moves above its entry" : "a comment in an empty list is dropped";
        // One wording is enough, as report() skips this kind for Format before asking for its
        // text.
        case Kind::AfterLastEntry: return "a comment after the last entry of the document is dropped";
    }
    // Reached only by a value outside the cases above, which gets an empty text.
    return {};
}

namespace {

// `format` writes the comments after the document's last entry at its end
// as they stand (comment_places.h): it warns of none of them.
void report(std::string_view name, const std::vector<vesk::CommentNote>& notes, const std::vector<unsigned>& dropped,
            Reader reader) {
    using Kind = vesk::CommentNoteKind;
    for (const vesk::CommentNote& note : notes) {
        if (note.kind == Kind::AfterLastEntry && reader == Reader::Format) continue;
        const bool placed = note.kind == Kind::OnBracketLine || note.kind == Kind::InEmptyList;
        const bool empty = placed && std::binary_search(dropped.begin(), dropped.end(), note.line);
        reportWarning(name, note.line, commentWarningText(empty ? Kind::EmptyFirstLine : note.kind, reader));
    }
}

}  // namespace

bool warnAboutComments(const Source& source) {
    std::vector<vesk::CommentNote> notes;
    try {
        // Only the reading is guarded, and it finishes before report() prints, so a failure here
        // leaves no partial list of warnings behind.
        notes = vesk::readCommentNotes(source.text);
    } catch (const std::exception&) {
        return false;
    }
    // The empty list means no note is reworded as an empty first line.
    report(source.name, notes, {}, Reader::Library);
    return true;
}

void warnAboutComments(std::string_view name, const vesk::SourceMap& map, const std::vector<unsigned>& dropped) {
    report(name, vesk::commentNotesOf(map), dropped, Reader::Format);
}

}  // namespace vesk_tool
