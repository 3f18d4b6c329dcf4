// Whole files as text in tests: writing (with the folders above) and
// reading back.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lptest {

// Writes text as the whole file, making the folders above it first.
inline void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The whole file, empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace lptest
