// The diagnostics of a document: the parse error the library reports first,
// or the warnings `vesk check` prints about comments and a byte-order mark.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/line_index.h"
#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// An array of LSP Diagnostic objects for the document's current version.
// The parse error is an Error from its offset to the end of the reader's
// token there (empty at a line break or the end of the text), with the
// library's message and the error code's name; each comment note a Warning
// over its comment (the byte-order mark over its three bytes). Throws
// std::bad_alloc.
nlohmann::json diagnosticsOf(const OpenDocument& document);

// An LSP Range from byte `start` to byte `end`.
nlohmann::json rangeOf(const LineIndex& lines, std::uint64_t start, std::uint64_t end);

}  // namespace vesk_tool::lsp
