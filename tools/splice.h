// A text with some of its spans replaced: how the editing commands change
// a file without touching a byte around what they change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk_tool {

// Bytes [begin, end) of the original text give way to `bytes`; begin ==
// end inserts.
struct Splice {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string bytes;
};

// The text with each splice applied. Splices must not overlap (an
// insertion may stand at the edge of a replaced span); they may come in
// any order, and insertions at one offset go in the order given. Throws
// std::bad_alloc.
std::string applySplices(std::string_view text, std::vector<Splice> splices);

}  // namespace vesk_tool
