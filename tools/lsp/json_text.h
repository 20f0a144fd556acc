// JSON text written straight away, for results too large or too deeply
// nested to build as a JSON tree first: the tree costs ten times the
// memory, and the JSON library writes nested values by recursion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/line_index.h"

namespace vesk_tool::lsp {

// Appends `text` as a JSON string: plain ASCII as it is, anything else
// through the JSON library's escaping (U+FFFD for bytes that are not UTF-8).
void appendJsonText(std::string& out, std::string_view text);

void appendNumber(std::string& out, std::uint32_t n);

// Appends the LSP Range from byte `start` to byte `end`.
void appendRange(std::string& out, const LineIndex& lines, std::uint64_t start, std::uint64_t end);

}  // namespace vesk_tool::lsp
