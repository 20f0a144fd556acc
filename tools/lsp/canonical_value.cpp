#include "lsp/canonical_value.h"

#include <algorithm>

#include "commands.h"
#include "render.h"
#include "text/quoting.h"

namespace vesk_tool::lsp {

namespace {

// Past this much indentation a canonical text is not written: a document
// nested a million levels deep would need terabytes.
constexpr std::uint64_t kMaxIndentation = std::uint64_t{256} << 20;

}  // namespace

std::optional<std::string> canonicalValue(const OpenDocument& document, const vesk_doc* doc, vesk_node node,
                                          std::string_view unit, std::string_view indent) {
    vesk_owned_str written = vesk_node_serialize(doc, node, unit.data(), unit.size(), nullptr);
    if (!written.ptr) return std::nullopt;
    OwnedText text;  // frees the library's block
    text.ptr.reset(written.ptr);
    text.len = static_cast<std::size_t>(written.len);
    const std::string_view lineBreak = lineBreakOf(document);
    std::string out;
    out.reserve(text.len);
    const std::string_view value = text.view();
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t end = std::min(value.find('\n', at), value.size());
        if (at > 0) {
            out += lineBreak;
            if (end > at) out += indent;
        }
        out += value.substr(at, end - at);
        at = end + 1;
    }
    return out;
}

std::string tokenOf(std::string_view text) {
    std::string token(vesk::tokenBound(text.size()), '\0');
    token.resize(static_cast<std::size_t>(vesk::putToken(token.data(), text) - token.data()));
    return token;
}

std::string_view lineBreakOf(const OpenDocument& document) {
    return newlineFor(NewlineMode::Keep, document.text()) == Newline::CrLf ? "\r\n" : "\n";
}

bool tooDeepToIndent(const OpenDocument& document, std::size_t unit) {
    std::uint64_t total = 0;
    for (const OutlineNode& node : document.outline()) {
        // A line for each value at its depth, one more for a container's
        // closing bracket.
        total += std::uint64_t{node.depth} * std::max<std::size_t>(unit, 1) * (isContainer(node.kind) ? 2 : 1);
        if (total > kMaxIndentation) return true;
    }
    return false;
}

}  // namespace vesk_tool::lsp
