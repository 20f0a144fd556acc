// Opening a file named by a C string, for reading.
#pragma once

#include <cstdio>

namespace vesk {

// fopen(path, "rb"), except on Windows for a path that is valid UTF-8: that
// one is opened through the wide-character functions, so that a name outside
// the ANSI code page opens too (an ASCII path is the same either way, and any
// other path is still read in the ANSI code page). Null when the file cannot
// be opened; the caller closes what it gets.
std::FILE* openForReading(const char* path);

}  // namespace vesk
