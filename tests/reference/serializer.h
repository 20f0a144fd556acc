// The writer: turns the core value model into canonical vesk text.
//
// One layout only: one entry per line, nested containers indented by a
// caller-chosen unit repeated once per level, comments as "# " marker lines
// above what they belong to, strings bare whenever the reader would read them
// back unchanged as a bare word. The writer only reads the model and keeps no
// state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reference/value.h"

namespace vesk {

class Serializer {
public:
    // The string as one token: bare, or quoted with tab, newline, carriage
    // return, double quote and backslash escaped.
    static std::string quote(std::string_view s);

    // One "# " line per comment line at level `depth`; empty for an empty
    // comment. LF, CR and CR LF each end a line, so no written line can
    // carry a line break that the reader would honour.
    static std::string serializeComment(std::string_view text, std::int32_t depth, std::string_view indent);

    // The lines of all entries of the block at level `depth`, each ending in
    // "\n", with one blank line before every container entry but the first.
    static std::string serializeEntries(const Block& block, std::int32_t depth, std::string_view indent);

    // The value alone (no key, no comment, no final "\n"); a container opens
    // on the current line, its inner lines are at `depth` + 1 and it closes
    // on a line of level `depth`.
    //
    // Both throw std::out_of_range ("OrderedMap::at — key not found: " and
    // the name) when a table or keyed-table row lacks a column of the first
    // row; no text is returned then.
    static std::string serializeValue(const VeskValue& value, std::int32_t depth, std::string_view indent);
};

}  // namespace vesk
