/*
 * Turns the names given to a command into a flat list of files, replacing folders by the documents
 * found below them. Usage errors are settled over the whole list before a folder is walked.
 */
#include "file_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "diagnostics.h"
#include "platform.h"

namespace vesk_tool {

namespace fs = std::filesystem;

bool isFolder(const std::string& path) {
    std::error_code ec;
    // The error code overload makes a path that is missing or cannot be examined count as no
    // folder instead of throwing.
    return path != "-" && fs::is_directory(nativePath(path), ec);
}

std::vector<std::string> expandFolders(const std::vector<std::string>& paths, bool& ok) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        if (!isFolder(path)) {
            files.push_back(path);
            continue;
        }
        const fs::path extension = nativePath(".vesk");
        std::vector<std::string> found;
        std::error_code ec;
        fs::recursive_directory_iterator walk(nativePath(path), fs::directory_options::none, ec);
        for (; !ec && walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
            // Kept apart from ec, so that an entry whose kind cannot be read is skipped without
            // ending the walk.
            std::error_code kindError;
            if (walk->path().extension() == extension && walk->is_regular_file(kindError)) {
                found.push_back(utf8Name(walk->path()));
            }
        }
        if (ec) {
            reportError(path, "cannot walk the folder: " + ec.message());
            ok = false;
        }
        // Sorted per folder, so the order of the arguments stands; a file both named and found in
        // a folder is listed twice.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

std::optional<std::vector<std::string>> filesToWrite(const std::vector<std::string>& named, bool check, bool write,
                                                     const char* command, bool& walked) {
    // With no names, --write therefore ends in the usage error below.
    const std::vector<std::string> files = named.empty() ? std::vector<std::string>{"-"} : named;
    for (const std::string& f : files) {
        if (write && f == "-") {
            reportUsageError("--write needs files: standard input cannot be rewritten", command);
            return std::nullopt;
        }
        if (!write && !check && isFolder(f)) {
            reportUsageError("a folder needs --check or --write: '" + f + "'", command);
            return std::nullopt;
        }
    }
    return expandFolders(files, walked);
}


}  // namespace vesk_tool
