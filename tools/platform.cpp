/*
 * Gives one interface two sets of bodies, chosen by _WIN32 at compile time. The Windows set sends
 * each name through widePath before a wide-character call and brings system text back through
 * narrow, so callers hold UTF-8 throughout; the other set passes the bytes straight on.
 * useUtf8Console saves the console's code page before changing it, and a handler run at exit puts
 * it back.
 */
#include "platform.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <cstdlib>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vesk_tool {

void giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

#ifdef _WIN32

std::wstring widePath(const std::string& path) {
    // The conversion call treats a length of zero as an error, so the empty name is answered
    // first.
    if (path.empty()) return {};
    const int size = static_cast<int>(path.size());
    // Called without a buffer, it returns the number of UTF-16 units needed. The length is passed
    // explicitly, so no terminator is counted: the two bytes of "é" give 1.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), size, out.data(), wide);
    return out;
}

namespace {

std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
    return out;
}

UINT consoleCodePage = 0;

// An atexit handler takes no arguments, which is why the saved page is a global.
void restoreConsole() { SetConsoleOutputCP(consoleCodePage); }

}  // namespace

std::FILE* openFile(const std::string& path, const char* mode) {
    return _wfopen(widePath(path).c_str(), widePath(mode).c_str());
}

bool removeFile(const std::string& path) { return _wremove(widePath(path).c_str()) == 0; }

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(widePath(path)); }

std::string utf8Name(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return narrow(wide.data(), wide.size());
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    for (int i = 0; i < count; ++i) args.push_back(narrow(wide[i], wcslen(wide[i])));
    // The pointers and their strings are one allocation, freed once all are copied.
    LocalFree(wide);
    return args;
}

void useUtf8Console() {
    consoleCodePage = GetConsoleOutputCP();
    // No console (output to a file or a pipe), or one that shows UTF-8 already.
    if (consoleCodePage == 0 || consoleCodePage == CP_UTF8) return;
    // Registered only after the change succeeded, so there is something to restore.
    if (SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreConsole);
}

#else

std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

std::string utf8Name(const std::filesystem::path& path) { return path.native(); }

std::vector<std::string> utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void useUtf8Console() {}

#endif

}  // namespace vesk_tool
