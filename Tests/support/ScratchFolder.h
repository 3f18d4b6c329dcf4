// A fresh, uniquely named temporary folder that lives as long as the object,
// so suites running at the same time never share files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lptest {

class ScratchFolder {
public:
    // Makes <temp>/<prefix>-XXXXXX; throws when the folder cannot be made.
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a temporary folder");
        mPath = pattern;
    }
    // Removes the folder and everything in it.
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

}  // namespace lptest
