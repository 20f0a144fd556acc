// The reader's source map of a file's text, for the commands that keep or
// move its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "input.h"
#include "text/source_map.h"

namespace vesk_tool {

// The map of the source's text, which it views: the source's text must
// outlive it and stay unchanged. Nullopt, with nothing reported, when the
// text does not parse (parseSource reports why), is of 4 GiB or more, or
// the memory runs out.
std::optional<vesk::SourceMap> readMap(const Source& source);

// The 1-based lines, as the reader counts them, of ascending offsets into
// the map's text. One walk over the lines up to the last offset.
std::vector<unsigned> lineNumbersOf(const vesk::SourceMap& map, const std::vector<std::uint64_t>& offsets);

}  // namespace vesk_tool
