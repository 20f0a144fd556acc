// Warnings about what the canonical form does not keep as it was: comments
// it moves or drops, and a leading byte-order mark.
#pragma once

#include <string_view>
#include <vector>

#include "input.h"
#include "text/comment_notes.h"
#include "text/source_map.h"

namespace vesk_tool {

// Whose reading a warning speaks of: the library's, which programs that use
// it read files with (`check`, the language server), or `format`'s, which
// gives the comments the library drops a place of their own.
enum class Reader { Library, Format };

// What the warning about a comment note says, after "warning: ".
std::string_view commentWarningText(vesk::CommentNoteKind kind, Reader reader);

// Prints "FILE:LINE: warning: …" on standard error for a leading UTF-8
// byte-order mark and for every comment of the source that the library
// drops, moves, or reads as a table cell, as its reader finds them.
// False, with nothing printed, when the text does not parse or the memory
// runs out before the notes are made: the reader doubles as the check that
// the text parses, and the caller reports why it does not.
bool warnAboutComments(const Source& source);

// As warnAboutComments, as `format` reads the text of a map already read:
// no warning for the comments after the last entry, which it keeps; a
// comment on a bracket's line or in an empty list moves above its entry,
// but one at one of the lines `dropped` (ascending) is warned about as an
// empty first line, dropped.
void warnAboutComments(std::string_view name, const vesk::SourceMap& map, const std::vector<unsigned>& dropped);

}  // namespace vesk_tool
