// Selection ranges: what "expand selection" grows through from a position,
// each step holding the one before.
#pragma once

#include <cstdint>
#include <string>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// A SelectionRange as JSON text for byte `offset` of a parsed document:
// the token there (a word, a quoted string, a comment, a bracket), the
// entry (key and value), the entry with its own comment lines, the
// enclosing container's value, its entry, and so on up to the whole text.
// Written as text, as the chain is as deep as the document. A document
// that does not parse gives the token and the whole text.
std::string selectionRange(const OpenDocument& document, std::uint64_t offset);

}  // namespace vesk_tool::lsp
