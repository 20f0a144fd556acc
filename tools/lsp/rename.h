// Renaming a key: a block entry's key or a keyed table row's key, one
// token changed in place.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// The prepareRename result at byte `offset`: the key's range and its text
// as the placeholder. Throws Refusal (lsp/refusal.h) when the position is
// on no key, or the document does not parse.
nlohmann::json prepareRename(const OpenDocument& document, std::uint64_t offset);

// The WorkspaceEdit that renames the key at `offset` to `name`, written as
// the library writes a key: bare when it reads back as itself, else quoted.
// Throws Refusal as prepareRename does, and when the block or keyed table
// already has that key.
nlohmann::json renameEdit(const OpenDocument& document, std::uint64_t offset, std::string_view name);

}  // namespace vesk_tool::lsp
