// One document the client has open: its text and what the server derives
// from it. Each version is read once, when it arrives: the reader's source
// map (where each node and comment lies) and, when the text parses, the
// library's document, whose handles the map's are; then the outline built
// from the two. All of it is kept until the next change, and every request
// on that version uses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input.h"
#include "lsp/line_index.h"
#include "lsp/outline.h"
#include "text/parse_error.h"
#include "text/source_map.h"

namespace vesk_tool::lsp {

class OpenDocument {
public:
    // Throws std::bad_alloc; a text that does not parse is kept with its error.
    OpenDocument(std::string uri, std::string text, std::int64_t version, Encoding encoding);
    // The line index and the source map borrow the text.
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;

    void replace(std::string text, std::int64_t version);

    const std::string& uri() const { return uri_; }
    const std::string& text() const { return text_; }
    std::int64_t version() const { return version_; }
    const LineIndex& lines() const { return lines_; }

    // The library's document, or null when the text does not parse.
    const vesk_doc* parsed() const { return doc_.get(); }
    // The source map; meaningful only when parsed() is not null.
    const vesk::SourceMap& map() const { return map_; }
    // The first parse error, when the text does not parse.
    const std::optional<vesk::ParseError>& parseError() const { return error_; }
    // The outline of the parsed document; empty when it does not parse.
    const std::vector<OutlineNode>& outline() const { return outline_; }

private:
    void read();

    std::string uri_;
    std::string text_;
    std::int64_t version_;
    Encoding encoding_;
    LineIndex lines_;
    Doc doc_;
    vesk::SourceMap map_;
    std::optional<vesk::ParseError> error_;
    std::vector<OutlineNode> outline_;
};

}  // namespace vesk_tool::lsp
