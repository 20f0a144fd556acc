// Where each node of a document lies in the text it was read from, and what
// became of each comment line, as the reader found them. The reader fills a
// SourceMap through a SourceMapBuilder when it is given one (readSourceMap
// in text/store_reader.h); a read without one pays only the test of a null
// pointer at the places it would tell it something.
//
// Offsets are byte offsets into the text, 30 bits wide: a text of 1 GiB or
// more has no map (readSourceMap throws std::length_error). A map holds a
// view of the text, which must outlive it. Handles are those of the
// document read from the same text (vesk_doc_parse reads alike).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "text/comment_notes.h"
#include "vesk.h"

namespace vesk {

class TokenLexer;

// Bytes [begin, end) of the text.
struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t size() const noexcept { return end - begin; }
    bool operator==(const Span&) const = default;
};

// What a comment line became.
enum class CommentFate : std::uint8_t {
    Comment,        // (part of) the comment of `node`
    HeaderComment,  // (part of) the header comment of the table or keyed table `node`
    Cell,           // one more name or cell of a table line: of the row `node`, or of table `node`'s header
    Dropped,        // of nothing; `note` says why
};

struct CommentLine {
    std::uint32_t begin;  // the '#'
    std::uint32_t end;    // the end of its line, before the line break
    vesk_node node;       // 0 when dropped, except on an opening bracket's line: that container
    CommentFate fate;
    bool trailing;        // a token stands before it on its line
    bool carried;         // it was read before a closing bracket and attached past it
    CommentNoteKind note; // with Dropped: OnBracketLine, EmptyFirstLine, InEmptyList or AfterLastEntry
};

class SourceMap {
public:
    SourceMap();
    SourceMap(SourceMap&&) noexcept;
    SourceMap& operator=(SourceMap&&) noexcept;
    ~SourceMap();

    std::string_view text() const noexcept { return text_; }

    // Whether the reader made node `h` (false for 0 and for handles past
    // the document's).
    bool has(vesk_node h) const noexcept {
        std::uint32_t word;
        return find(h, word);
    }

    // The node's value: a string's token (with its quotes); a container
    // from its opening bracket to past its closing one; a row's cells, from
    // the first after its key (in a keyed table) to past its last; the
    // root, the whole text.
    Span value(vesk_node h) const;
    // A block entry's key token, or a keyed table row's key cell; empty, at
    // the value's start, for list items, table rows and the root. Lexed
    // again on each call, as a keyed node's value's start is: value and key
    // throw std::bad_alloc when the map first lexes.
    Span key(vesk_node h) const;
    // The node's entry: from its first own comment line (one that stands on
    // a line of its own before it, as its comment) or else its key or value,
    // to its value's end.
    Span entry(vesk_node h) const;
    // A table's or keyed table's header line, from its first name (or the
    // word `key`) to past its last; empty when `h` is no table.
    Span header(vesk_node h) const noexcept;
    // The cells of a row, its key first in a keyed table, or of a table's
    // header (`key` first in a keyed table's), each a token: a word, a
    // quoted string, or a comment read as a cell. Lexed again on each call.
    std::vector<Span> cells(vesk_node h) const;

    // Every comment line of the text, in text order.
    const std::vector<CommentLine>& comments() const noexcept { return comments_; }
    // The comment lines the node's comment (or, `header`, its header
    // comment) was made of, in text order: positions into comments().
    std::vector<std::size_t> commentsOf(vesk_node h, bool header = false) const;

    // Lines, as the reader counts them (CR LF one break, a lone CR or LF one).
    // The line holding `offset`, without its line break.
    Span lineAt(std::uint64_t offset) const noexcept;
    // The line before the one holding `offset`, without its line break;
    // empty at 0 on the first line.
    Span lineBefore(std::uint64_t offset) const noexcept;
    // The start of the line after the one holding `offset`: past its line
    // break, or the end of the text.
    std::uint64_t nextLine(std::uint64_t offset) const noexcept;
    // The bytes of the line break that ends the line holding `offset`
    // ("\n", "\r\n", "\r", or empty at the end of the text).
    std::string_view lineBreakAt(std::uint64_t offset) const noexcept;
    // Whether the bytes of `s` are all blanks (spaces and tabs).
    bool blank(Span s) const noexcept;
    // Whether the line holding `offset` holds only blanks.
    bool blankLine(std::uint64_t offset) const noexcept;
    // The blanks that start the line holding `offset`.
    std::string_view indentAt(std::uint64_t offset) const noexcept;

private:
    friend class SourceMapBuilder;
    // 4 bytes a node, in pages that the map grows by without moving what
    // it holds: where the node starts (plus 1; 0 for no node), whether that
    // is a key, and whether it is a row. A string's end is its token's, a
    // row's its line's last cell's, and a keyed node's value starts at the
    // token after its key, all lexed again when asked for; containers keep
    // their ends aside. The 20 MB configuration of the benchmark (813 k
    // nodes) takes 3.3 MB where 8 bytes a node took 6.5 and pushed `vesk
    // set` past 4 times the file's size at its peak.
    static constexpr std::uint32_t kKeyed = 0x80000000u;
    static constexpr std::uint32_t kRow = 0x40000000u;
    static constexpr std::uint32_t kOffset = 0x3FFFFFFFu;
    static constexpr unsigned kPageBits = 12;
    struct Place {
        std::uint64_t begin;  // key, or value where there is none
        std::uint64_t end;
        bool keyed;
    };
    struct End {
        vesk_node node;
        std::uint32_t end;
    };
    struct Header {
        vesk_node table;
        std::uint32_t begin, end;
    };
    bool find(vesk_node h, std::uint32_t& word) const noexcept;
    // Throws std::bad_alloc when the map first lexes.
    bool placeOf(vesk_node h, Place& place) const;
    std::uint64_t valueBegin(const Place& p) const;
    TokenLexer& lexer() const;

    std::string_view text_;
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
    std::vector<End> ends_;        // containers', by handle, ascending
    std::vector<Header> headers_;  // by table handle, ascending
    mutable std::unique_ptr<TokenLexer> lexer_;
    std::vector<CommentLine> comments_;
};

// The reader's observer: the reader tells it, at each point where the
// grammar decides, where a node or comment lies and what became of it. The
// calls follow the reader's order; comments taken for a value are bound to
// the nodes that get them in the order they were taken.
class SourceMapBuilder {
public:
    explicit SourceMapBuilder(std::string_view text);

    // A comment line read between values; `addsNothing` when it is empty and
    // nothing is pending, so that it is dropped.
    void comment(const char* at, const char* end, bool addsNothing);
    // A comment on the line of an opening bracket: dropped, and told to the
    // container opened next.
    void bracketLineComment(const char* at, const char* end);
    // The pending comment lines become a value's comment, bound by the next
    // commentOf.
    void taken();
    // The pending comment lines are carried past a closing bracket.
    void carried() noexcept;
    // The pending comment lines are dropped, with `why`.
    void dropped(CommentNoteKind why);
    // The oldest comment taken and not yet bound is node `h`'s comment, or
    // its header comment.
    void commentOf(vesk_node h, bool header);

    // A table line begins: its cells follow.
    void line() noexcept;
    // A name or cell of the current table line.
    void cell(const char* at, const char* end, bool isComment);

    // A string at `valueAt`, under the key at `keyAt` (null for none).
    void scalar(vesk_node h, const char* keyAt, const char* valueAt);
    // A list item that is the only cell of the first line of its list.
    void lineItem(vesk_node h);
    // A container whose opening bracket is at `bracketAt`; its end comes
    // with closed().
    void opened(vesk_node h, const char* keyAt, const char* bracketAt);
    void closed(vesk_node h, const char* bracketAt);
    // The current line's cells are table `h`'s header, or row `h`.
    void header(vesk_node h);
    void row(vesk_node h, bool keyed);

    // The map, once the reader has read the whole text.
    SourceMap finish();

private:
    std::uint32_t at(const char* p) const noexcept { return static_cast<std::uint32_t>(p - map_.text_.data()); }
    void place(vesk_node h, const char* begin, std::uint32_t flags);
    void bindCells(vesk_node h) noexcept;

    SourceMap map_;
    std::size_t pendingFirst_ = 0, pendingEnd_ = 0;  // comments_[first, end) pending
    std::vector<std::pair<std::size_t, std::size_t>> taken_;  // groups taken, not yet bound
    std::size_t takenNext_ = 0;
    std::size_t bracketComment_ = SIZE_MAX;  // a comment on a bracket line, for the next container
    std::uint32_t lineFirst_ = 0, lineEnd_ = 0, lineCells_ = 0;
    std::size_t lineComments_ = 0;  // comments_ from here on are the line's cells
};

// The line break that ends the text's first line ("\r\n", "\n" or "\r"),
// or empty for a text of one line: the line ending a text is written with.
std::string_view firstLineBreak(std::string_view text) noexcept;

// The blanks that start the text's first line that holds something after
// them; empty when no line does: the indentation unit a text is written with.
std::string_view firstIndent(std::string_view text) noexcept;

// The notes on what the canonical form does not keep of the mapped text,
// in text order, with their lines.
std::vector<CommentNote> commentNotesOf(const SourceMap& map);

}  // namespace vesk
