#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "diagnostics.h"
#include "platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vesk_tool {

namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

// The folder of `path` with its separator ("" for the current folder) and
// the file's own name.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t cut = path.find_last_of(kSeparators);
    if (cut == std::string::npos) return {"", path};
    return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

#ifdef _WIN32

using FileInfo = struct _stat64;
int readInfo(const std::string& path, FileInfo& info) { return _wstat64(widePath(path).c_str(), &info); }

// Opens a new file beside the original, named after it and the process.
int createTemporary(const std::string& path, std::string& tempPath) {
    const auto [dir, base] = splitPath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = dir + "." + base + ".vesk-" + std::to_string(_getpid()) + "-" + std::to_string(attempt);
        const int fd = _wopen(widePath(tempPath).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string resolveLinks(const std::string& path) { return path; }
bool syncToDisk(int fd) { return _commit(fd) == 0; }
bool copyPermissions(int, const std::string& tempPath, const FileInfo& original) {
    return _wchmod(widePath(tempPath).c_str(), static_cast<int>(original.st_mode & (_S_IREAD | _S_IWRITE))) == 0;
}
bool moveOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}
void syncFolder(const std::string&) {}

#else

using FileInfo = struct stat;
int readInfo(const std::string& path, FileInfo& info) { return stat(path.c_str(), &info); }

int createTemporary(const std::string& path, std::string& tempPath) {
    const auto [dir, base] = splitPath(path);
    tempPath = dir + "." + base + ".vesk-XXXXXX";
    return mkstemp(tempPath.data());
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::string resolveLinks(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool syncToDisk(int fd) { return fsync(fd) == 0; }

// The owner is kept where the user may give the file away (root may); else
// the new file belongs to whoever rewrote it. The owner goes first since
// changing it clears the set-user-ID and set-group-ID bits.
bool copyPermissions(int fd, const std::string&, const FileInfo& original) {
    if (fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM) return false;
    return fchmod(fd, original.st_mode & 07777) == 0;
}
bool moveOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// Makes the rename itself durable; a folder that cannot be opened or synced
// (some file systems refuse) leaves the rename done all the same.
void syncFolder(const std::string& path) {
    const std::string dir = splitPath(path).first;
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

#endif

}  // namespace

bool replaceFile(const std::string& path, const std::function<bool(Output&)>& produce) {
    const std::string target = resolveLinks(path);
    FileInfo original{};
    if (readInfo(target, original) != 0) {
        reportError(path, "cannot rewrite: " + systemReason(errno));
        return false;
    }
    std::string tempPath;
    const int fd = createTemporary(target, tempPath);
    if (fd < 0) {
        reportError(path, "cannot create a temporary file beside it: " + systemReason(errno));
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        reportError(path, "cannot write: " + systemReason(errno));
        close(fd);
        removeFile(tempPath);
        return false;
    }
    Output out(file, path);
    bool ok = produce(out) && out.flush();
    if (ok && !syncToDisk(fd)) out.fail(errno), ok = false;
    if (ok && !copyPermissions(fd, tempPath, original)) {
        reportError(path, "cannot set the permissions of the new file: " + systemReason(errno));
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) out.fail(errno), ok = false;
    if (ok && !moveOver(tempPath, target)) {
        reportError(path, "cannot replace: " + systemReason(errno));
        ok = false;
    }
    if (!ok) {
        removeFile(tempPath);
        return false;
    }
    syncFolder(target);
    return true;
}

}  // namespace vesk_tool
