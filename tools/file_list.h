// The files a command line names, with folders walked for documents.
#pragma once

#include <string>
#include <vector>

namespace vesk_tool {

// `paths` with each folder replaced by the regular files named `*.vesk` below
// it, at any depth, in byte order of their paths. Links to files are taken;
// links to folders are not followed, so a walk cannot loop. Anything else
// ("-", a file, a path that does not exist) stays as it is, for reading to
// report. A folder that cannot be walked is reported and `ok` set false.
std::vector<std::string> expandFolders(const std::vector<std::string>& paths, bool& ok);

// Whether `path` names a folder (following links).
bool isFolder(const std::string& path);

}  // namespace vesk_tool
