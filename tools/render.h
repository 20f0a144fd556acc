// Writing a document or one node as vesk text through the C interface.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vesk.h"

namespace vesk_tool {

// Text the library handed over; released with vesk_free.
struct OwnedText {
    struct Free {
        void operator()(char* p) const noexcept { vesk_free(p); }
    };
    std::unique_ptr<char, Free> ptr;
    std::size_t len = 0;

    explicit operator bool() const { return ptr != nullptr; }
    std::string_view view() const { return std::string_view(ptr.get(), len); }
};

// The node (0: the whole document) as canonical text with the indentation
// unit. On failure reports it, naming `name`, and returns an empty result.
OwnedText render(const vesk_doc* doc, vesk_node node, std::string_view indent, std::string_view name);

// Text whose lines end in line feeds (the writer's), set into a text where
// its first line continues a line indented by `lineIndent`: every further
// line but an empty one starts with `lineIndent`, and each line feed
// becomes `lineBreak`. Throws std::bad_alloc.
std::string placeLines(std::string_view text, std::string_view lineIndent, std::string_view lineBreak);

// The node rendered as render does, then placed as placeLines places it.
// Fails as render does (nullopt). Throws std::bad_alloc.
std::optional<std::string> renderInPlace(const vesk_doc* doc, vesk_node node, std::string_view indent,
                                         std::string_view lineIndent, std::string_view lineBreak,
                                         std::string_view name);

// The whole document as canonical text that reads back as itself, so that
// `format --check` accepts what `format` writes. A comment whose last lines
// are empty (a comment after a value, then bare `#` lines) is written with
// those lines, but reading the text drops one of them, so such a text is
// read and written again until it stops changing; each pass shortens it.
// Fails as render does.
OwnedText renderDocument(const vesk_doc* doc, std::string_view indent, std::string_view name);

}  // namespace vesk_tool
