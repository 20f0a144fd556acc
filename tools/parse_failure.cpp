/*
 * Turns a failed parse into an error with a position and prints it with a caret. whyParseFailed
 * decides whether the text is read again, firstParseFailure does so and catches the reader's
 * exception, and reportParseFailure writes the result to standard error as one string.
 */
#include "parse_failure.h"

#include <cstdio>
#include <new>
#include <utility>

#include "diagnostics.h"
#include "input.h"
#include "store/node_store.h"
#include "text/store_reader.h"
#include "utf8.h"

namespace vesk_tool {

namespace {

// The caret line's lead-in under `prefix`, the escaped text before the
// caret: a tab where the text has one, so that both reach the same tab
// stop, and spaces as wide as the rest.
std::string caretLeadIn(std::string_view prefix) {
    std::string lead;
    for (std::size_t start = 0;;) {
        const std::size_t tab = prefix.find('\t', start);
        // Without a further tab the count runs past the end, and substr cuts it to what is left.
        // For `ab`, a tab and `c`, the lead-in is two spaces, a tab and one space.
        lead.append(displayWidth(prefix.substr(start, tab - start)), ' ');
        if (tab == std::string_view::npos) return lead;
        lead += '\t';
        start = tab + 1;
    }
}

}  // namespace

std::optional<ParseFailure> firstParseFailure(std::string_view text) {
    try {
        vesk::NodeStore store;
        vesk::readDocument(text, {}, store);
    } catch (const vesk::ParseError& e) {
        return ParseFailure{e.code, e.pos, e.message, e.sourceLine};
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::variant<ParseFailure, std::string> whyParseFailed(vesk_error& err, std::string_view text) {
    if (!err.line) {
        std::string message(messageOf(err));
        vesk_error_clear(&err);
        return message;
    }
    vesk_error_clear(&err);
    std::optional<ParseFailure> failure = firstParseFailure(text);
    // The parse has already failed, so a second reading without a parse error is taken as lack of
    // memory.
    if (!failure) return std::string("out of memory");
    return std::move(*failure);
}

void reportParseFailure(std::string_view name, const ParseFailure& failure) {
    std::string shown = escapeForTerminal(name) + ":" + std::to_string(failure.pos.line) + ":" +
                        std::to_string(failure.pos.column) + ": error: " + escapeForTerminal(failure.message) + "\n";
    if (!failure.sourceLine.empty()) {
        const std::string_view line = failure.sourceLine;
        // Columns count from 1: column 5 has 4 bytes before it. The cut comes before escaping,
        // which can change the length.
        const std::size_t before = failure.pos.column > 1 ? static_cast<std::size_t>(failure.pos.column - 1) : 0;
        shown += "  " + escapeForTerminal(line) + "\n  " + caretLeadIn(escapeForTerminal(line.substr(0, before))) + "^\n";
    }
    std::fputs(shown.c_str(), stderr);
}

}  // namespace vesk_tool
