// What the canonical form does not keep as it was in a text: a leading
// byte-order mark, and each comment it drops, moves, or that the grammar
// reads as a table cell. The reader fills a CommentNotes as it reads (see
// readCommentNotes in text/store_reader.h), telling it what became of each
// comment at the point where the grammar decides.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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

class CommentNotes {
public:
    explicit CommentNotes(std::string_view source);

    // A comment at `at` the grammar drops or reads as a cell outright.
    void note(const char* at, CommentNoteKind kind) { found_.push_back({offsetOf(at), kind}); }
    // A comment at `at` joins the pending comment text; `addsNothing` when it
    // is empty and nothing is pending, so that it is dropped. Only calls
    // without `addsNothing` leave the pending text non-empty, and the reader
    // tells of carrying and attaching only then.
    void pending(const char* at, bool addsNothing);
    // The pending comments are carried past a closing bracket.
    void carried() noexcept;
    // The pending comments become a value's comment: those that came from
    // the end of a line or from before a closing bracket moved.
    void attached();
    // The pending comments are dropped with `kind`.
    void dropped(CommentNoteKind kind);

    // The notes in text order, with their lines.
    std::vector<CommentNote> finish() const;

private:
    struct Found {
        std::uint64_t offset;
        CommentNoteKind kind;
    };
    struct Pending {
        std::uint64_t offset;
        bool trailing;  // after a token on its line
        bool carried;
    };
    std::uint64_t offsetOf(const char* at) const noexcept { return static_cast<std::uint64_t>(at - source_.data()); }

    std::string_view source_;
    std::vector<Found> found_;
    std::vector<Pending> pending_;
};

}  // namespace vesk
