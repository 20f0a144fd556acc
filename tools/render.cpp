/*
 * Serializes a node and fits the text to its place. render takes over the library's buffer, or
 * reports the failure and returns an empty result that its callers pass on without a second
 * report. renderInPlace then indents the lines, while renderDocument repeats parsing and rendering
 * until the text is stable.
 */
#include "render.h"

#include <algorithm>

#include "diagnostics.h"
#include "input.h"

namespace vesk_tool {

OwnedText render(const vesk_doc* doc, vesk_node node, std::string_view indent, std::string_view name) {
    vesk_error err{};
    vesk_owned_str text = vesk_node_serialize(doc, node, indent.data(), indent.size(), &err);
    OwnedText result;
    if (!text.ptr) {
        // The message is taken from the error before it is cleared.
        reportError(name, messageOf(err));
        vesk_error_clear(&err);
        return result;
    }
    result.ptr.reset(text.ptr);
    result.len = static_cast<std::size_t>(text.len);
    return result;
}

std::string placeLines(std::string_view text, std::string_view lineIndent, std::string_view lineBreak) {
    std::string out;
    // With indent two spaces and break CRLF, "a\n\nb" becomes "a\r\n\r\n  b". After a final line
    // feed, one more pass at the end adds nothing.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t lf = std::min(text.find('\n', at), text.size());
        if (at > 0 && lf > at) out += lineIndent;
        out.append(text, at, lf - at);
        if (lf < text.size()) out += lineBreak;
        at = lf + 1;
    }
    return out;
}

std::optional<std::string> renderInPlace(const vesk_doc* doc, vesk_node node, std::string_view indent,
                                         std::string_view lineIndent, std::string_view lineBreak,
                                         std::string_view name) {
    const OwnedText text = render(doc, node, indent, name);
    if (!text) return std::nullopt;
    return placeLines(text.view(), lineIndent, lineBreak);
}

OwnedText renderDocument(const vesk_doc* doc, std::string_view indent, std::string_view name) {
    OwnedText text = render(doc, 0, indent, name);
    // Only an empty comment line, written as "# ", can read back otherwise.
    while (text && text.view().find("# \n") != std::string_view::npos) {
        vesk_doc* again = vesk_doc_parse(text.ptr.get(), text.len, nullptr, nullptr);
        if (!again) break;  // the writer's own text always parses
        OwnedText next = render(again, 0, indent, name);
        vesk_doc_free(again);
        if (!next) return next;
        // Text that holds the pattern yet reads back unchanged would otherwise loop forever.
        if (next.view() == text.view()) break;
        text = std::move(next);
    }
    return text;
}

}  // namespace vesk_tool
