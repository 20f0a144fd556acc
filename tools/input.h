// Reading a document's bytes and parsing them, with errors that name the
// file and, for system errors, the reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vesk.h"

namespace vesk_tool {

struct DocFree {
    void operator()(vesk_doc* d) const noexcept { vesk_doc_free(d); }
};
using Doc = std::unique_ptr<vesk_doc, DocFree>;

// A file's bytes and the name to show for it ("<stdin>" for "-").
struct Source {
    std::string path;
    std::string name;
    std::string text;
    // The file's leading byte-order mark was taken off `text`, so writing
    // the file back changes it even when the text is the same.
    bool strippedByteOrderMark = false;
};

// Reads the whole file ("-" is standard input) into `source`. On failure
// reports the file and the reason and returns false.
bool readSource(const std::string& path, Source& source);

// Parses the text under its name. On failure reports the parse error (or
// the lack of memory) and returns null.
Doc parseSource(const Source& source);

// The message of a failed call's error record: the lack of memory when it
// has none.
std::string_view messageOf(const vesk_error& err);

inline std::string_view viewText(vesk_str s) { return std::string_view(s.ptr, static_cast<std::size_t>(s.len)); }

// True when the text begins with a UTF-8 byte-order mark, which the format
// reads as part of the first key.
inline bool hasByteOrderMark(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

// What a command does with a byte-order mark at the start of its file.
enum class ByteOrderMark {
    Refuse,  // report it and say how to remove it
    Strip,   // take it off the text, with a warning
};

// Applies `mode` to the byte-order mark at the start of the source's text,
// if there is one. Returns false when the command must stop (refused).
bool handleByteOrderMark(Source& source, ByteOrderMark mode);

}  // namespace vesk_tool
