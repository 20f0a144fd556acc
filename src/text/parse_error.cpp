/*
 * Builds an error from a byte offset: positionAt finds its line and column, sourceLineAt cuts out
 * the line that starts at the lineStart found, and the ParseError constructor renders the whole
 * text once, so that what() only returns a stored string.
 */
#include "text/parse_error.h"

#include <array>
#include <utility>

namespace vesk {

namespace {
// Indexed by the value of ParseErrorCode, so the order here must match the enum.
constexpr std::array<std::string_view, 10> kCodeNames = {
    "UnexpectedToken", "UnexpectedEOF", "DuplicateKey",       "DuplicateField", "RaggedRow",
    "InvalidEscape",   "UnterminatedString", "NestedBlock", "ContentAfterBrace", "KeyInBlock",
};
}  // namespace

std::string_view parseErrorCodeName(std::uint32_t code) noexcept {
    return code < kCodeNames.size() ? kCodeNames[code] : std::string_view();
}

ParseError::ParseError(ParseErrorCode code_, SourcePos pos_, std::string message_, std::string fileName_,
                       std::string sourceLine_)
    : code(code_), pos(pos_), message(std::move(message_)), fileName(std::move(fileName_)),
      sourceLine(std::move(sourceLine_)) {
    // Reads the members, as the string parameters have been moved from by now.
    std::string& r = rendered_;
    r.reserve(fileName.size() + message.size() + 2 * sourceLine.size() + 40);
    if (!fileName.empty()) {
        r += fileName;
        r += ':';
    }
    r += std::to_string(pos.line);
    r += ':';
    r += std::to_string(pos.column);
    r += ": error: ";
    r += message;
    r += '\n';
    if (!sourceLine.empty()) {
        r += "  ";
        r += sourceLine;
        r += "\n  ";
        // For column 4 of a line holding a, tab, b, c the lead-in is space, tab, space, which puts
        // the caret under c.
        for (std::int64_t i = 0; i < std::int64_t{pos.column} - 1 && i < std::int64_t(sourceLine.size()); ++i) {
            r += sourceLine[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ';
        }
        r += '^';
    }
}

std::string_view sourceLineAt(std::string_view text, std::uint64_t lineStart) noexcept {
    // An offset right after the final line break has no line to show; the rendered error then ends
    // after its message.
    if (lineStart >= text.size()) return {};
    std::string_view rest = text.substr(static_cast<std::size_t>(lineStart));
    const std::size_t end = rest.find_first_of("\r\n");
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

SourcePos positionAt(std::string_view text, std::uint64_t offset) noexcept {
    SourcePos pos;
    pos.offset = offset;
    const std::size_t end = static_cast<std::size_t>(offset);
    // Bytes are read unchecked, so `offset` must not exceed the text's size.
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        if (c == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
        ++pos.line;
        pos.lineStart = i + 1;
    }
    pos.column = static_cast<std::int32_t>(offset - pos.lineStart + 1);
    return pos;
}

ParseError parseErrorAt(std::string_view text, std::string_view fileName, ParseErrorCode code,
                        std::uint64_t offset, std::string message) {
    const SourcePos pos = positionAt(text, offset);
    return ParseError(code, pos, std::move(message), std::string(fileName),
                      std::string(sourceLineAt(text, pos.lineStart)));
}

}  // namespace vesk
