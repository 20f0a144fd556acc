// `set` and `rm` on a text in memory: the library makes the edit, the text
// is changed only where the edit changes it, and the new text is read back
// before it is given out. No file is read or written; the caller reports.
//
// Failures come back as a status. The one message of its own is the lack of
// memory while a new value is rendered, which the renderer reports on
// standard error naming `name`. Throws std::bad_alloc elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "path_edit.h"
#include "splice_text.h"
#include "spliced_output.h"
#include "text/source_map.h"

namespace vesk_tool {

// The edit of `set` (to `value`) or of `rm` (`rm --column`: RemoveColumn).
struct TextEdit {
    enum class Kind { Set, Remove, RemoveColumn };
    Kind kind = Kind::Set;
    NewValue value;  // Set: its `from` document must outlive the edit
};

// The library's own edit of `doc` at `path`: the reason it failed, empty
// on success (setAtPath, removeAtPath, removeColumnAtPath).
std::string applyEdit(vesk_doc* doc, const std::vector<std::string>& path, const TextEdit& edit);

// A text read for an edit: its source map, which views `text`, and its
// document. Neither copied nor moved, so that the view stays valid.
struct MappedText {
    std::string text;
    vesk::SourceMap map;
    Doc doc;

    MappedText() = default;
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;
};

enum class MapStatus {
    Read,
    TooLarge,  // 1 GiB or more: no source map can hold its offsets
    Unparsed,  // it does not parse (the caller parses it again to say why)
};

// Reads `text` into `out`: the map first, then the document, so that the
// two reads' documents are never held at once.
MapStatus readMapped(std::string text, MappedText& out);

// What an edit of a text gave.
struct EditedText {
    enum class Status {
        Done,            // spliced.text is the new text and reads back as meant
        NotFound,        // the library refused the edit; `why` says why
        OutOfMemory,     // rendering a new value failed (reported)
        ReadsOtherwise,  // the text the splices give, and its retry, mean another document
    };
    Status status = Status::Done;
    std::string why;
    // The new text, with what its read-back needs; AsMeant or Retried
    // when Done (Retried: the container was written anew in canonical form).
    SplicedText spliced;
    ReadBack readBack = ReadBack::AsMeant;
    bool unchanged = false;             // the new text is the old one, byte for byte
    std::vector<unsigned> droppedLines; // the comment lines the splices drop
};

// Makes `edit` at `path` (split as splitPath does; also the edit's name in
// messages) on the mapped text, laid out by `layout` (its line break and
// unit). Empties `mapped`: the document and map go before the new text is
// made, the old text before it is read back.
EditedText editMapped(MappedText& mapped, const std::string& path, const TextEdit& edit, const Layout& layout,
                      std::string_view name);

// readMapped and editMapped together, for a text alone; a text that does
// not read is NotFound with `why` saying so.
EditedText editText(std::string text, const std::string& path, const TextEdit& edit, const Layout& layout);

}  // namespace vesk_tool
