// The server's rewrites of a document: formatting, and sorting keys for a
// code action. Each gives the edits that turn the client's text into the
// rewritten one: a single edit over the bytes that differ, so the client
// keeps its cursor, marks and undo steps elsewhere.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// The document in canonical form, indented with `indent`, its lines ending
// as its first line does, as an array of TextEdit (empty when already
// canonical). Null, with the reason in `why`, when the text does not parse
// or is nested so deeply that its indentation alone would take hundreds of
// megabytes.
std::optional<nlohmann::json> formatEdits(OpenDocument& document, const std::string& indent, std::string& why);

// The code actions "Sort keys" offer at byte `offset`: the whole document,
// and the innermost block there, each ordered as `vesk sort` orders them
// (strings before containers, then by key) and written in canonical form
// with the document's own indentation, as CodeAction objects with a
// workspace edit; an action that would change nothing, or that formatting
// would refuse for its depth, is left out.
// `wanted` filters by the LSP code action kinds (all when empty). None when
// the text does not parse.
nlohmann::json sortActions(OpenDocument& document, std::uint64_t offset, const std::vector<std::string>& wanted);

}  // namespace vesk_tool::lsp
