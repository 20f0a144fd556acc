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
            std::error_code kindError;
            if (walk->path().extension() == extension && walk->is_regular_file(kindError)) {
                found.push_back(utf8Name(walk->path()));
            }
        }
        if (ec) {
            reportError(path, "cannot walk the folder: " + ec.message());
            ok = false;
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

}  // namespace vesk_tool
