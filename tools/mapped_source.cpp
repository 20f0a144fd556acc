/*
 * Reads a source's text into a map, giving nullopt where the reader throws a std::exception, and
 * turns byte offsets into line numbers counted from 1.
 */
#include "mapped_source.h"

#include <exception>

#include "text/store_reader.h"

namespace vesk_tool {

std::optional<vesk::SourceMap> readMap(const Source& source) {
    try {
        return vesk::readSourceMap(source.text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<unsigned> lineNumbersOf(const vesk::SourceMap& map, const std::vector<std::uint64_t>& offsets) {
    std::vector<unsigned> lines;
    lines.reserve(offsets.size());
    unsigned line = 1;
    std::uint64_t at = 0;
    for (const std::uint64_t offset : offsets) {
        // The walk never goes back, so offsets must ascend. With lines starting at 0, 5 and 9,
        // offsets 4, 5 and 9 give 1, 2 and 3.
        for (std::uint64_t next = map.nextLine(at); next <= offset && next != at; next = map.nextLine(at)) {
            at = next;
            ++line;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace vesk_tool
