// What an edit made as a splice writes into a text: a string as one token,
// a node as the value or entry it becomes, laid out as the text around it.
#pragma once

#include <string>
#include <string_view>

#include "vesk.h"

namespace vesk_tool {

// How the new lines of a splice look: the line break of the text, the
// indentation of the lines they join and the text's indentation unit.
struct Layout {
    std::string newline = "\n";
    std::string indent;
    std::string unit = "\t";
};

// The string as one token: bare when it reads back as itself, else quoted.
std::string tokenOf(std::string_view text);

// The node of `doc` in canonical form, as the value of an entry whose line
// starts with `layout.indent`: its own comment left out (it stays in the
// text above), every line but the first indented by `layout.indent`, lines
// ending in `layout.newline`, no line break after the last. Empty when the
// memory runs out (reported, naming `name`).
std::string valueText(const vesk_doc* doc, vesk_node node, const Layout& layout, std::string_view name);

// The new entry `key VALUE` (no key for a list item: `key` null) as whole
// lines at `layout.indent`, each ending in `layout.newline`.
std::string entryText(const std::string* key, const std::string& value, const Layout& layout);

}  // namespace vesk_tool
