// A test's data file read whole, its bytes as they are.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vesk::test {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vesk::test
