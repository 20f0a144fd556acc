// The server's rewrites of a document: formatting, and sorting keys for a
// code action. Formatting gives a single edit over the bytes that differ,
// so the client keeps its cursor, marks and undo steps elsewhere; sorting
// moves whole entries (lsp/sort_splice.h).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

// The document in canonical form, indented with `indent`, its lines ending
// as its first line does, as an array of TextEdit (empty when already
// canonical). Null, with the reason in `why`, when the text does not parse
// or is nested so deeply that its indentation alone would take hundreds of
// megabytes.
std::optional<nlohmann::json> formatEdits(const OpenDocument& document, const std::string& indent, std::string& why);

// The kinds of the two "Sort keys" code actions.
constexpr std::string_view kSortBlock = "refactor.rewrite";
constexpr std::string_view kSortDocument = "source.sortKeys";

// The code actions "Sort keys" offer at byte `offset`: the innermost block
// there, and the whole document, as CodeAction objects; none when the
// text does not parse. A title says when blocks are to be written in
// canonical form, their entries sharing lines. `wanted` filters by the LSP code action kinds (all
// when empty). With `withEdits`, each carries its edit (sortEdit), and one
// whose edit would be null is left out; without, each carries in `data`
// the document's uri and version and the offset, for the client to ask
// for the edit when the action is chosen (codeAction/resolve), as sorting
// a large document takes a while.
nlohmann::json sortActions(const OpenDocument& document, std::uint64_t offset, const std::vector<std::string>& wanted,
                           bool withEdits);

// The WorkspaceEdit of the action of `kind` at `offset`: the block, or
// every block of the document, ordered as `vesk sort` orders them (strings
// before containers, then by key) by moving their entries with their own
// comment lines; a block whose entries share lines is written in canonical
// form with the document's own indentation. Null when that changes
// nothing, when there is no block there, or when the document is too deep
// to indent.
nlohmann::json sortEdit(const OpenDocument& document, std::uint64_t offset, std::string_view kind);

}  // namespace vesk_tool::lsp
