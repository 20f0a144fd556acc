// A text's first parse error as the reader reports it (code, position,
// message, source line), and the tool's message for it on standard error.
//
// The C interface gives a failed parse's position but only a rendered
// message; the tool reads the text once more with the library's reader to
// show the error in its own form, escaped for the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "text/parse_error.h"
#include "text/source_pos.h"
#include "vesk.h"

namespace vesk_tool {

struct ParseFailure {
    vesk::ParseErrorCode code;
    vesk::SourcePos pos;     // lines counted as the reader counts them
    std::string message;     // what is wrong, one line, unescaped
    std::string sourceLine;  // the line of `pos`, without its line break
};

// The first parse error of `text`; none when the text reads, or when memory
// runs out reading it. The text is only read during the call.
std::optional<ParseFailure> firstParseFailure(std::string_view text);

// Why vesk_doc_parse of `text` failed with `err`: its parse error, read
// again from the text when `err` has a line, or else the message to report
// instead (`err`'s own, or the lack of memory for reading again). Clears
// `err`.
std::variant<ParseFailure, std::string> whyParseFailed(vesk_error& err, std::string_view text);

// Writes "NAME:LINE:COLUMN: error: MESSAGE" on standard error, then, for a
// non-empty source line, the line and a caret line, all escaped for the
// terminal. The caret stands under the character at the error's byte
// column: its lead-in repeats the line's tabs and is as wide as the rest of
// the escaped text before that column.
void reportParseFailure(std::string_view name, const ParseFailure& failure);

}  // namespace vesk_tool
