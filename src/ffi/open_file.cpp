/*
 * Opens files for binary reading; on Windows the path is measured as UTF-8, then converted to wide
 * characters, with plain fopen as the fallback.
 */
#include "open_file.h"

#ifdef _WIN32
#include <cstring>
#include <string>
#include <windows.h>
#endif

namespace vesk {

#ifdef _WIN32

std::FILE* openForReading(const char* path) {
    const int length = static_cast<int>(std::strlen(path) + 1);  // with its NUL
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, length, nullptr, 0);
    if (wide <= 0) return std::fopen(path, "rb");
    // The count includes the NUL, so "ab" needs 3 units.
    std::wstring name(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, length, name.data(), wide);
    return _wfopen(name.c_str(), L"rb");
}

#else

std::FILE* openForReading(const char* path) { return std::fopen(path, "rb"); }

#endif

}  // namespace vesk
