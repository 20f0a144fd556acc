// What differs between Windows and POSIX systems for the tool: file names,
// the command line and the console. The tool holds every name as UTF-8; on
// Windows a name goes to the wide-character file functions, so that any name
// opens whatever the system's ANSI code page, and the command line is read
// in UTF-16 and turned into UTF-8.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk_tool {

// fopen of the UTF-8 name; null with errno set on failure. The caller closes.
std::FILE* openFile(const std::string& path, const char* mode);

// remove of the UTF-8 name; false with errno set on failure.
bool removeFile(const std::string& path);

// The UTF-8 name as a path of the file-system library, and back. On Windows
// both go through UTF-16 without the C++ runtime's locale conversions.
std::filesystem::path nativePath(const std::string& path);
std::string utf8Name(const std::filesystem::path& path);

// The program's arguments in UTF-8: on Windows read again from the UTF-16
// command line (argv holds them in the ANSI code page, where a name outside
// it is lost); elsewhere argv's own bytes.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Gives the freed memory of the heap back to the system (glibc, which keeps
// a freed block below one still in use; elsewhere nothing to do): an edit
// frees its document before it makes the new text.
void giveBackFreedMemory();

// Makes the console show the UTF-8 the tool writes, for as long as the
// process runs (Windows; elsewhere nothing to do).
void useUtf8Console();

#ifdef _WIN32
// The UTF-8 name in UTF-16, for the wide-character functions. Bytes that are
// not UTF-8 become U+FFFD, naming a file that does not exist.
std::wstring widePath(const std::string& path);
#endif

}  // namespace vesk_tool
