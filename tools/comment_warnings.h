// Warnings about what the format does not keep as it was: comments it drops
// or moves, and a leading byte-order mark.
#pragma once

#include <string_view>

#include "input.h"
#include "text/comment_notes.h"

namespace vesk_tool {

// What the warning about a comment note says, after "warning: ".
std::string_view commentWarningText(vesk::CommentNoteKind kind);

// Prints "FILE:LINE: warning: …" on standard error for a leading UTF-8
// byte-order mark and for every comment of the source that a rewrite would
// drop, move, or read as a table cell, as the library's reader finds them.
// False, with nothing printed, when the text does not parse or the memory
// runs out before the notes are made: the reader doubles as the check that
// the text parses, and the caller reports why it does not.
bool warnAboutComments(const Source& source);

}  // namespace vesk_tool
