// Warnings about what the canonical form does not keep as it was: comments
// it moves or drops, and a leading byte-order mark.
#pragma once

#include <string_view>
#include <vector>

#include "input.h"
#include "text/comment_notes.h"
#include "text/source_map.h"

namespace vesk_tool {

// What the warning about a comment note says, after "warning: ".
std::string_view commentWarningText(vesk::CommentNoteKind kind);

// Prints "FILE:LINE: warning: …" on standard error for a leading UTF-8
// byte-order mark and for every comment of the source that `format` would
// drop, move, or read as a table cell, as the library's reader finds them
// (not for those after the document's last entry, which it keeps there).
// False, with nothing printed, when the text does not parse or the memory
// runs out before the notes are made: the reader doubles as the check that
// the text parses, and the caller reports why it does not.
bool warnAboutComments(const Source& source);

// As warnAboutComments, for the notes on the text of a map already read;
// a comment on a bracket's line or in an empty list at one of the lines
// `dropped` (ascending) is warned about as an empty first line, dropped.
void warnAboutComments(std::string_view name, const vesk::SourceMap& map, const std::vector<unsigned>& dropped);

}  // namespace vesk_tool
