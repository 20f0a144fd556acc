// The reader: text straight into a node store, in one pass.
//
// It builds every node in document order (handles, texts, comments,
// columns), and at the first error stops with that error's code, position
// and message. Where several errors are possible the first in reading order
// wins, with two rules of order: a lexical error (an unterminated string, a
// bad escape, a vertical tab or form feed) counts only once the grammar
// meets its token, and a key already in its block, or a row key already in
// its keyed table, counts once the whole value under it has been read.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "store/node_store.h"
#include "text/comment_notes.h"
#include "text/source_map.h"

namespace vesk {

// Reads `text` into a fresh store and swaps it into `store`. The text is only
// read during the call. Throws the ParseError of the first error, its
// rendered text naming `sourceName` (none when empty), or std::bad_alloc;
// `store` is untouched then.
void readDocument(std::string_view text, std::string_view sourceName, NodeStore& store);

// As readDocument, into `fresh`, a store made with NodeStore::ForBulk that
// nothing has changed yet; on failure `fresh` is left half filled, to be
// destroyed. Saves the store that readDocument builds aside.
void readFreshDocument(std::string_view text, std::string_view sourceName, NodeStore& fresh);

// Reads `text` as readDocument does, into a store it then frees, and
// returns where each node and comment line lies (text/source_map.h); the
// map views `text`. Throws as readDocument, and std::length_error for a
// text of 1 GiB or more.
SourceMap readSourceMap(std::string_view text);

// Reads `text` as readSourceMap does and lists, in text order, a leading
// byte-order mark and each comment the canonical form drops, moves or reads
// as a table cell (text/comment_notes.h). Throws as readSourceMap.
std::vector<CommentNote> readCommentNotes(std::string_view text);

// The reader's lexer alone, for the spans of tokens a source map does not
// keep. Views `text`, which must outlive it. Throws std::bad_alloc.
class TokenLexer {
public:
    explicit TokenLexer(std::string_view text);
    ~TokenLexer();
    // The token at or after `offset`, blanks skipped: a word, a quoted
    // string with its quotes, a comment to its line's end, a bracket, a run
    // of line breaks and the blanks among them, or at the end of the text
    // an empty span there. A string that does not end as it must ends at
    // its line break or past its first bad escape.
    Span tokenAt(std::uint64_t offset);

private:
    struct Reading;
    std::unique_ptr<Reading> reading_;
};

}  // namespace vesk
