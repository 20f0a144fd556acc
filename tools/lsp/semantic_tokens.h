// Semantic tokens: what each token of a parsed document is, for clients
// that colour by meaning rather than by a grammar of their own.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// The legend the server declares: token types by their standard names, in
// the order their numbers give; no modifiers.
nlohmann::json semanticTokensLegend();

// SemanticTokens for the tokens that overlap bytes [from, to): block keys
// (property), string values and table cells (string), comments (comment),
// table column names (type), the word `key` of a keyed table (keyword) and
// a keyed table's row keys (enumMember), encoded as the protocol says:
// five numbers a token, its line and start relative to the token before,
// in the position encoding the server and the client agreed on. A
// document that does not parse has none.
nlohmann::json semanticTokens(const OpenDocument& document, std::uint64_t from, std::uint64_t to);

}  // namespace vesk_tool::lsp
