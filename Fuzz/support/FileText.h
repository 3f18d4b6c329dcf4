// Reading a scratch file back whole, for fuzz targets that check what a
// writer left on disk.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {

// The bytes of the file at path; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
