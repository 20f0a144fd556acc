// One value written in canonical form by the library, to stand in the
// document's text where the value stands: the rewrites that touch only
// some entries (range formatting, sorting a block that cannot be spliced).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// The value of node `node` of `doc` (any document) as vesk_node_serialize
// writes it, each level indented by `unit`, with `indent` (the indentation
// of the line the value starts on) before each later line that is not
// empty, and the document's line break for each line feed. Null when the
// library fails (lack of memory, a row that disagrees with its columns).
std::optional<std::string> canonicalValue(const OpenDocument& document, const vesk_doc* doc, vesk_node node,
                                          std::string_view unit, std::string_view indent);

// The string as the writer writes a key or a value as one token: bare when
// it reads back as itself, else quoted with escapes.
std::string tokenOf(std::string_view text);

// The line break the document's rewrites write: its first line's.
std::string_view lineBreakOf(const OpenDocument& document);

// Whether the canonical text of the document with an indentation unit of
// `unit` bytes would hold hundreds of megabytes of indentation alone, as a
// document nested a million levels deep would: such a text is not written.
bool tooDeepToIndent(const OpenDocument& document, std::size_t unit);

}  // namespace vesk_tool::lsp
