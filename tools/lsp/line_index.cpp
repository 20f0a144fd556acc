/*
 * Scans the text once for the start of each line, then answers lookups from that table. An
 * offset's line is found by binary search, and its character by walking that line from its start,
 * one UTF-8 sequence at a time; the way back walks the same widths.
 */
#include "lsp/line_index.h"

#include <algorithm>

#include "utf8.h"

namespace vesk_tool::lsp {

namespace {

// The width of the sequence at `i`: its length in bytes and in units.
struct Width {
    std::size_t bytes;
    std::uint32_t units;
};

Width widthAt(std::string_view s, std::size_t i, Encoding encoding) {
    const std::size_t n = utf8Length(s, i);
    // A malformed byte still has width 1, so the loops that add these widths always advance.
    if (n == 0) return {1, 1};
    if (encoding == Encoding::Utf8) return {n, static_cast<std::uint32_t>(n)};
    return {n, n == 4 ? 2u : 1u};  // past U+FFFF: a surrogate pair
}

}  // namespace

LineIndex::LineIndex(std::string_view text, Encoding encoding) : text_(text), encoding_(encoding) {
    // Even empty text has one line. "a\r\nb\n" gives starts 0, 3 and 5, the last being an empty
    // line after the final break.
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
    }
}

std::uint32_t LineIndex::lineOf(std::uint64_t offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<std::uint32_t>(after - starts_.begin() - 1);
}

std::string_view LineIndex::line(std::uint32_t line) const {
    const std::uint64_t start = starts_[line];
    std::uint64_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
    // Strips one line break at most. The `end > start` tests keep an empty last line from looking
    // at the previous line's break.
    if (end > start && text_[end - 1] == '\n') {
        --end;
        if (end > start && text_[end - 1] == '\r') --end;
    } else if (end > start && text_[end - 1] == '\r') {
        --end;
    }
    return text_.substr(start, end - start);
}

Position LineIndex::positionOf(std::uint64_t offset) const {
    const std::uint32_t number = lineOf(std::min<std::uint64_t>(offset, text_.size()));
    const std::string_view bytes = line(number);
    const std::uint64_t upTo = std::min<std::uint64_t>(offset - starts_[number], bytes.size());
    std::uint32_t units = 0;
    // An offset inside a character counts that whole character, so the position lands after it,
    // while `offsetOf` rounds down to its start.
    for (std::size_t i = 0; i < upTo;) {
        const Width w = widthAt(bytes, i, encoding_);
        i += w.bytes;
        units += w.units;
    }
    return {number, units};
}

std::uint64_t LineIndex::offsetOf(Position position) const {
    if (position.line >= starts_.size()) return text_.size();
    const std::string_view bytes = line(position.line);
    std::size_t i = 0;
    std::uint32_t units = 0;
    while (i < bytes.size()) {
        const Width w = widthAt(bytes, i, encoding_);
        // Stops before a character that would overshoot: character 1 inside a surrogate pair of 2
        // units stays at the pair's first byte.
        if (units + w.units > position.character) break;
        i += w.bytes;
        units += w.units;
    }
    return starts_[position.line] + i;
}

}  // namespace vesk_tool::lsp
