#include "text/comment_notes.h"

#include <algorithm>

#include "text/parse_error.h"

namespace vesk {

CommentNotes::CommentNotes(std::string_view source) : source_(source) {
    if (source.substr(0, 3) == "\xEF\xBB\xBF") found_.push_back({0, CommentNoteKind::ByteOrderMark});
}

void CommentNotes::pending(const char* at, bool addsNothing) {
    // A comment that adds nothing is dropped wherever it stands. Any other
    // has a token before it on its line when something other than blanks
    // stands there.
    const char* p = at;
    while (p != source_.data() && (p[-1] == ' ' || p[-1] == '\t')) --p;
    const bool trailing = p != source_.data() && p[-1] != '\n' && p[-1] != '\r';
    if (addsNothing) {
        found_.push_back({offsetOf(at), CommentNoteKind::EmptyFirstLine});
    } else {
        pending_.push_back({offsetOf(at), trailing, false});
    }
}

void CommentNotes::carried() noexcept {
    for (Pending& p : pending_) p.carried = true;
}

void CommentNotes::attached() {
    for (const Pending& p : pending_) {
        if (p.trailing) {
            found_.push_back({p.offset, CommentNoteKind::MovesAboveNext});
        } else if (p.carried) {
            found_.push_back({p.offset, CommentNoteKind::MovesBelowClose});
        }
    }
    pending_.clear();
}

void CommentNotes::dropped(CommentNoteKind kind) {
    for (const Pending& p : pending_) found_.push_back({p.offset, kind});
    pending_.clear();
}

std::vector<CommentNote> CommentNotes::finish() const {
    std::vector<Found> sorted = found_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Found& a, const Found& b) { return a.offset < b.offset; });
    std::vector<CommentNote> notes;
    notes.reserve(sorted.size());
    // One walk over the text for all the lines.
    SourcePos pos;
    std::uint64_t from = 0;
    for (const Found& f : sorted) {
        const SourcePos step = positionAt(source_.substr(static_cast<std::size_t>(from)), f.offset - from);
        pos.line += step.line - 1;
        from = f.offset;
        notes.push_back({pos.line, f.kind});
    }
    return notes;
}

}  // namespace vesk
