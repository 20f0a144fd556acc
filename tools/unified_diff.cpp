/*
 * Splits both texts into lines without their breaks and has dtl compare them and print the hunks,
 * so texts that differ only in the kind of line break give an empty diff.
 */
#include "unified_diff.h"

#include <dtl/dtl.hpp>
#include <sstream>
#include <vector>

namespace vesk_tool {

namespace {

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one break. After a last line without a break, the comparison sees an
        // empty rest and the step of 1 ends the loop.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace

std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view name) {
    const std::vector<std::string> a = linesOf(before);
    const std::vector<std::string> b = linesOf(after);
    if (a == b) return {};
    dtl::Diff<std::string, std::vector<std::string>> diff(a, b);
    diff.onHuge();
    diff.compose();
    diff.composeUnifiedHunks();
    std::ostringstream out;
    out << "--- " << name << "\n+++ " << name << " (formatted)\n";
    diff.printUnifiedFormat(out);
    return out.str();
}

}  // namespace vesk_tool
