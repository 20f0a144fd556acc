// Sorting keys by moving entries: each entry of a sorted block, with its
// own comment lines, is moved as the lines it stands on, its bytes kept;
// what lies between entries (blank lines, a comment block apart from the
// entry below it, comments the reader dropped) stays in its place. A block
// whose entries do not each have their lines to themselves is written in
// canonical form instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lsp/open_document.h"

namespace vesk_tool::lsp {

struct SortSplice {
    nlohmann::json edits;    // TextEdit[], empty when the order is already so
    std::size_t canonical;   // how many blocks were written in canonical form
};

// Orders the entries of the block at outline index `block` (kNoParent: the
// document's top) as `vesk sort` orders them, strings before containers,
// then by key; with `deep`, every block below it too. Blocks written in
// canonical form are indented by `unit`. Null when the library cannot
// write such a block (lack of memory, a row that disagrees with its
// columns) or the document is too deep to indent.
std::optional<SortSplice> sortSplice(const OpenDocument& document, std::uint32_t block, bool deep,
                                     const std::string& unit);

// How many blocks sortSplice would write in canonical form: the blocks it
// reorders whose entries share a line, with each other or with a bracket.
std::size_t canonicalBlocks(const OpenDocument& document, std::uint32_t block, bool deep);

}  // namespace vesk_tool::lsp
