// One document the client has open: its text and what the server derives
// from it (the line index, the parsed document, its outline), the last two
// computed when first asked for and dropped at every change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input.h"
#include "lsp/line_index.h"
#include "lsp/outline.h"

namespace vesk_tool::lsp {

class OpenDocument {
public:
    OpenDocument(std::string uri, std::string text, std::int64_t version, Encoding encoding);
    // The line index borrows the text.
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;

    void replace(std::string text, std::int64_t version);

    const std::string& uri() const { return uri_; }
    const std::string& text() const { return text_; }
    std::int64_t version() const { return version_; }
    const LineIndex& lines() const { return lines_; }

    // The library's document, or null when the text does not parse.
    const vesk_doc* parsed();
    // The parse error's rendered text when the text does not parse.
    const std::string& parseFailure();
    // The outline of the parsed document; empty when it does not parse.
    const std::vector<OutlineNode>& outline();

private:
    std::string uri_;
    std::string text_;
    std::int64_t version_;
    Encoding encoding_;
    LineIndex lines_;
    bool parseTried_ = false;
    Doc doc_;
    std::string parseFailure_;
    std::optional<std::vector<OutlineNode>> outline_;
};

}  // namespace vesk_tool::lsp
