// The lines an entry, list item or table row has to itself in its text,
// with its own comment lines: what moves with it and what goes with it.
#pragma once

#include <cstdint>

#include "text/source_map.h"

namespace vesk_tool {

struct EntryLines {
    // From the start of the line of its first own comment line (the run of
    // comment lines of its comment that stand right above it, with no
    // blank line between) or of its own first line, to past the line break
    // of its last line.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // False when something but blanks stands before it on its first line,
    // or after it on its last line something but blanks and one comment:
    // another entry, a bracket. Then `begin` and `end` are the map's span
    // of the entry.
    bool own = false;
    // Where its last line ends, before its line break.
    std::uint64_t lastLineEnd = 0;
};

// The lines of node `h` of the map's document.
EntryLines entryLines(const vesk::SourceMap& map, vesk_node h);

// Whether only blanks, and then at most a comment to the end of the line,
// stand in the text from `offset` on to the end of its line.
bool restOfLineIsFree(const vesk::SourceMap& map, std::uint64_t offset);

}  // namespace vesk_tool
