/*
 * Rebuilds a text in one pass from left to right, copying the bytes between splices and putting
 * each splice's bytes where its span stood.
 */
#include "splice.h"

#include <algorithm>

namespace vesk_tool {

std::string applySplices(std::string_view text, std::vector<Splice> splices) {
    // Insertions before a replacement that starts at the same offset.
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.begin != b.begin ? a.begin < b.begin : (a.end == a.begin) > (b.end == b.begin);
    });
    std::size_t size = text.size();
    // A splice that shrinks the text wraps the unsigned sum, which still ends at the exact size.
    for (const Splice& s : splices) size += s.bytes.size() - (s.end - s.begin);
    std::string out;
    out.reserve(size);
    std::uint64_t at = 0;
    for (const Splice& s : splices) {
        out.append(text.substr(at, s.begin - at));
        out += s.bytes;
        at = s.end;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace vesk_tool
