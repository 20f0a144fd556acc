// Formatting a range: only the entries the range touches are written in
// canonical form, each in its place; every other byte stays as it is.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// The TextEdit[] that rewrite, with the indentation unit `unit`, the
// entries of the innermost container holding bytes [from, to] that the
// range touches (a table is rewritten whole, its columns being aligned
// together): each entry's key and value, its own comment lines above it
// left as they are. An entry holding a comment line that its canonical
// form would not write (one the reader drops, or binds to a value past
// the entry) is left as it is, and its path added to `kept`. Empty when
// the document does not parse or is too deep to indent.
nlohmann::json rangeFormatEdits(const OpenDocument& document, std::uint64_t from, std::uint64_t to,
                                const std::string& unit, std::vector<std::string>& kept);

}  // namespace vesk_tool::lsp
