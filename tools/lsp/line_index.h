// Lines and characters of a document as the Language Server Protocol counts
// them, and the byte offsets they stand for.
//
// A line break is CR LF, a lone CR or a lone LF, as the reader counts them.
// Characters are UTF-16 code units or UTF-8 bytes, whichever the client and
// the server agreed on; a byte that starts no well-formed UTF-8 sequence
// counts as one unit. The index borrows the text: it must outlive the index
// and stay unchanged.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk_tool::lsp {

enum class Encoding { Utf16, Utf8 };

struct Position {
    std::uint32_t line = 0;
    std::uint32_t character = 0;
};

class LineIndex {
public:
    LineIndex(std::string_view text, Encoding encoding);

    // Where byte `offset` stands; an offset inside a line break or past the
    // end stands at the end of its line.
    Position positionOf(std::uint64_t offset) const;
    // The byte offset of a position; a line past the last gives the end of
    // the text, a character past the line's end (or inside a character) the
    // end of the line (or the start of that character).
    std::uint64_t offsetOf(Position position) const;

    std::uint32_t lineOf(std::uint64_t offset) const;
    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(starts_.size()); }
    // The line's bytes without its line break.
    std::string_view line(std::uint32_t line) const;
    std::uint64_t lineStart(std::uint32_t line) const { return starts_[line]; }

private:
    std::string_view text_;
    Encoding encoding_;
    std::vector<std::uint64_t> starts_;  // the first byte of each line
};

}  // namespace vesk_tool::lsp
