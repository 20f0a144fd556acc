// The diagnostics of a document: the parse error the library reports first,
// or the warnings `vesk check` prints about comments and a byte-order mark.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "lsp/line_index.h"

namespace vesk_tool::lsp {

// An array of LSP Diagnostic objects for `text`. The parse error is an
// Error over its offending token, with the library's message and the
// error code's name; each comment note a Warning over its comment (the
// byte-order mark over its three bytes). Empty when the memory runs out.
nlohmann::json diagnosticsOf(std::string_view text, const LineIndex& lines);

// An LSP Range from byte `start` to byte `end`.
nlohmann::json rangeOf(const LineIndex& lines, std::uint64_t start, std::uint64_t end);

}  // namespace vesk_tool::lsp
