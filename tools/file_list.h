// The files a command line names, with folders walked for documents.
#pragma once

#include <optional>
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

// The files of a command that writes documents (none: standard input),
// folders walked (`walked` as expandFolders sets `ok`); nullopt after
// reporting a usage error naming `command`: standard input cannot be
// rewritten, and a folder's documents are only checked or rewritten.
std::optional<std::vector<std::string>> filesToWrite(const std::vector<std::string>& named, bool check, bool write,
                                                     const char* command, bool& walked);

}  // namespace vesk_tool
