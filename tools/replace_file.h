// Replacing a file's content atomically.
#pragma once

#include <functional>
#include <string>

#include "output.h"

namespace vesk_tool {

// Rewrites the file at `path`: `produce` writes the new content to a
// temporary file in the same folder, which is flushed to disk, given the
// original's permission bits (and owner, where allowed) and renamed over
// the original; a symbolic link is followed, so the link stays. On any failure
// (reported, naming the file and the reason) the temporary file is removed,
// the original stays byte for byte as it was, and the result is false.
bool replaceFile(const std::string& path, const std::function<bool(Output&)>& produce);

}  // namespace vesk_tool
