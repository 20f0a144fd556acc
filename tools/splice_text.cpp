/*
 * Turns strings and nodes into the bytes a splice inserts, with the line breaks and indentation of
 * the text around them; entryText puts a key made by tokenOf before a value already in text form.
 */
#include "splice_text.h"

#include "diagnostics.h"
#include "input.h"
#include "node_copy.h"
#include "render.h"
#include "text/quoting.h"

namespace vesk_tool {

std::string tokenOf(std::string_view text) {
    std::string out(vesk::tokenSize(text), '\0');
    vesk::putToken(out.data(), text);
    return out;
}

std::string valueText(const vesk_doc* doc, vesk_node node, const Layout& layout, std::string_view name) {
    // The copy stands alone in a document of its own, without its comment.
    const Doc alone(vesk_doc_new());
    const vesk_node copy = alone ? copyNode(doc, node, alone.get()) : 0;
    if (!copy || vesk_node_comment_set(alone.get(), copy, "", 0) != VESK_OK) {
        reportError(name, "out of memory");
        return {};
    }
    const OwnedText text = render(alone.get(), copy, layout.unit, name);
    if (!text) return {};
    std::string out;
    // The first line gets no indent, as it follows what already stands on its line. With newline
    // CR LF and an indent of one tab, "a\nb" becomes "a\r\n\tb".
    for (const char c : text.view()) {
        if (c != '\n') {
            out += c;
            continue;
        }
        out += layout.newline;
        out += layout.indent;
    }
    return out;
}

std::string entryText(const std::string* key, const std::string& value, const Layout& layout) {
    std::string out = layout.indent;
    if (key) out += tokenOf(*key) + " ";
    return out + value + layout.newline;
}

}  // namespace vesk_tool
