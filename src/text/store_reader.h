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

#include <string_view>
#include <vector>

#include "store/node_store.h"
#include "text/comment_notes.h"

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

// Reads `text` as readDocument does and lists, in text order, a leading
// byte-order mark and each comment the canonical form drops, moves or reads
// as a table cell (text/comment_notes.h). Throws as readDocument.
std::vector<CommentNote> readCommentNotes(std::string_view text);

}  // namespace vesk
