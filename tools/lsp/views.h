// The server's read-only views of a parsed document, from its outline and
// source map: the document symbols, the folding ranges and the hover text.
// A document that does not parse has no outline and no map, so none.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// Symbols nested deeper than this are left out of the outline: a client
// walks the nested symbols by recursion, and so would the JSON writer.
constexpr std::uint32_t kMaxSymbolDepth = 64;

// DocumentSymbol[] as JSON text: entries nested as the document is, a
// string's text as its detail; a table's children are its columns, a keyed
// table's its rows.
std::string documentSymbols(const OpenDocument& document);

// FoldingRange[]: each block, list and table over more than one line, up to
// the line before its closing bracket when that bracket starts its line;
// each run of two or more comment lines. At most `limit` ranges.
nlohmann::json foldingRanges(const OpenDocument& document, std::uint64_t limit);

// Hover for byte `offset`: the innermost value there, with its path as
// `vesk get` takes it, its kind and its comment; null where there is none.
nlohmann::json hoverAt(const OpenDocument& document, std::uint64_t offset);

}  // namespace vesk_tool::lsp
