/*
 * Turns a document's parse error, or else its comment notes, into LSP diagnostics. The helpers
 * first choose a byte range, then convert it to lines and characters through the line index, and
 * wrap it with severity and message. A parse error is returned alone, before any notes are
 * gathered.
 */
#include "lsp/diagnostics.h"

#include <algorithm>

#include "comment_warnings.h"
#include "text/store_reader.h"

namespace vesk_tool::lsp {

namespace {

// Severity numbers as the Language Server Protocol defines them.
constexpr int kError = 1;
constexpr int kWarning = 2;

nlohmann::json diagnostic(nlohmann::json range, int severity, std::string_view message) {
    return {{"range", std::move(range)}, {"severity", severity}, {"source", "vesk"}, {"message", message}};
}

// The first comment on line `line` (counted from 0), which a note is
// about; the whole line when the map has none there.
nlohmann::json commentRange(const OpenDocument& document, std::uint32_t line) {
    const LineIndex& lines = document.lines();
    const std::uint64_t start = lines.lineStart(line);
    const auto& comments = document.map().comments();
    // The binary search relies on the comments being ordered by `begin`. It finds the first one at
    // or after the line's start, which may stand on a later line, hence the check of its line
    // below.
    const auto found = std::lower_bound(comments.begin(), comments.end(), start,
                                        [](const vesk::CommentLine& c, std::uint64_t at) { return c.begin < at; });
    if (found != comments.end() && lines.lineOf(found->begin) == line) return rangeOf(lines, found->begin, found->end);
    return rangeOf(lines, start, start + lines.line(line).size());
}

// The error over the reader's token at its offset; empty where no token
// starts there, and at a line break or the end of the text.
nlohmann::json errorOf(const OpenDocument& document, const vesk::ParseError& e) {
    const LineIndex& lines = document.lines();
    const std::uint64_t at = e.pos.offset;
    const std::uint32_t line = lines.lineOf(at);
    std::uint64_t end = at;
    // With a line that starts at 10 and holds 5 bytes, an error at 15 is on the line break: the
    // lexer is not asked and the range stays empty.
    if (at < lines.lineStart(line) + lines.line(line).size()) {
        const vesk::Span token = vesk::TokenLexer(document.text()).tokenAt(at);
        // A token that begins elsewhere must not set the end, or the range would not match the
        // error's offset.
        if (token.begin == at) end = token.end;
    }
    nlohmann::json error = diagnostic(rangeOf(lines, at, end), kError, e.message);
    error["code"] = vesk::parseErrorCodeName(static_cast<std::uint32_t>(e.code));
    return error;
}

}  // namespace

nlohmann::json rangeOf(const LineIndex& lines, std::uint64_t start, std::uint64_t end) {
    const Position from = lines.positionOf(start);
    const Position to = lines.positionOf(end);
    return {{"start", {{"line", from.line}, {"character", from.character}}},
            {"end", {{"line", to.line}, {"character", to.character}}}};
}

nlohmann::json diagnosticsOf(const OpenDocument& document) {
    if (document.parseError()) return nlohmann::json::array({errorOf(document, *document.parseError())});
    nlohmann::json found = nlohmann::json::array();
    for (const vesk::CommentNote& note : vesk::commentNotesOf(document.map())) {
        // The mark is three bytes but a single character, so the range ends at character 1 in
        // UTF-16 and 3 in UTF-8. Other notes count lines from 1, the index from 0.
        nlohmann::json range = note.kind == vesk::CommentNoteKind::ByteOrderMark
                                   ? rangeOf(document.lines(), 0, 3)
                                   : commentRange(document, note.line - 1);
        found.push_back(diagnostic(std::move(range), kWarning, commentWarningText(note.kind, Reader::Library)));
    }
    return found;
}

}  // namespace vesk_tool::lsp
