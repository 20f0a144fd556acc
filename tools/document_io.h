// Reading documents from files or standard input, and writing results.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vesk.h"

namespace vesk_tool {

struct DocFree {
    void operator()(vesk_doc* d) const noexcept { vesk_doc_free(d); }
};
using Doc = std::unique_ptr<vesk_doc, DocFree>;

// Parses the file at `path` ("-" is standard input). On failure prints the
// error to standard error and returns null.
Doc load(const std::string& path);

// The document, or one node of it, as canonical text with the indent unit.
// On failure prints the error and returns false.
bool writeNode(const vesk_doc* doc, vesk_node node, std::string_view indent, std::string& out);

// Prints a failure message on standard error, ending it with a line break.
void reportError(std::string_view message);

inline std::string_view viewText(vesk_str s) { return std::string_view(s.ptr, static_cast<std::size_t>(s.len)); }

}  // namespace vesk_tool
