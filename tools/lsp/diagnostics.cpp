#include "lsp/diagnostics.h"

#include <exception>

#include "comment_warnings.h"
#include "lsp/tokens.h"
#include "text/parse_error.h"
#include "text/store_reader.h"

namespace vesk_tool::lsp {

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;

nlohmann::json diagnostic(nlohmann::json range, int severity, std::string_view message) {
    return {{"range", std::move(range)}, {"severity", severity}, {"source", "vesk"}, {"message", message}};
}

// The comment a note is about: the first `#` token on its line.
nlohmann::json commentRange(std::string_view text, const LineIndex& lines, std::uint32_t line) {
    Scanner scanner(text, lines.lineStart(line));
    for (Token t = scanner.next(); t.type != TokenType::Newline && t.type != TokenType::End; t = scanner.next()) {
        if (t.type == TokenType::Comment) return rangeOf(lines, t.start, t.end);
    }
    const std::uint64_t start = lines.lineStart(line);
    return rangeOf(lines, start, start + lines.line(line).size());
}

}  // namespace

nlohmann::json rangeOf(const LineIndex& lines, std::uint64_t start, std::uint64_t end) {
    const Position from = lines.positionOf(start);
    const Position to = lines.positionOf(end);
    return {{"start", {{"line", from.line}, {"character", from.character}}},
            {"end", {{"line", to.line}, {"character", to.character}}}};
}

nlohmann::json diagnosticsOf(std::string_view text, const LineIndex& lines) {
    nlohmann::json found = nlohmann::json::array();
    try {
        for (const vesk::CommentNote& note : vesk::readCommentNotes(text)) {
            const std::uint32_t line = note.line - 1;
            nlohmann::json range = note.kind == vesk::CommentNoteKind::ByteOrderMark ? rangeOf(lines, 0, 3)
                                                                                      : commentRange(text, lines, line);
            found.push_back(diagnostic(std::move(range), kWarning, commentWarningText(note.kind)));
        }
    } catch (const vesk::ParseError& e) {
        // Where the token cannot be told (a line break, the end of the
        // text), the range is empty, at the error's position.
        Token token = Scanner(text, e.pos.offset).next();
        if (token.start != e.pos.offset || token.type == TokenType::Newline) token.end = token.start = e.pos.offset;
        nlohmann::json error = diagnostic(rangeOf(lines, token.start, token.end), kError, e.message);
        error["code"] = vesk::parseErrorCodeName(static_cast<std::uint32_t>(e.code));
        found = nlohmann::json::array({std::move(error)});
    } catch (const std::exception&) {
        found = nlohmann::json::array();
    }
    return found;
}

}  // namespace vesk_tool::lsp
