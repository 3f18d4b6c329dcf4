// Helpers shared by the fuzz targets: a private scratch folder, file
// writing, and the check that turns a broken property into a crash that
// libFuzzer records.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// Ends the run with message when condition is false, so the input is kept
// as a crash artefact.
inline void Require(bool condition, const char* message) {
    if (condition) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", message);
    std::abort();
}

// A folder of this process's own, in memory when /dev/shm exists, removed
// with everything in it at exit.
class OwnScratchFolder {
public:
    OwnScratchFolder() {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        mPath = base + "/lumenpane-fuzz-XXXXXX";
        Require(::mkdtemp(mPath.data()) != nullptr, "cannot create the scratch folder");
    }
    ~OwnScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    OwnScratchFolder(const OwnScratchFolder&) = delete;
    OwnScratchFolder& operator=(const OwnScratchFolder&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// The process's scratch folder, created on first use.
inline const std::string& ScratchFolder() {
    static const OwnScratchFolder folder;
    return folder.Path();
}

// Points the per-user settings folder ($XDG_CONFIG_HOME) into the scratch
// folder, so the settings files a target writes are its own.
inline void UseScratchSettingsHome() {
    ::setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
}

// Replaces the file at path (creating its folders) with size bytes of data.
inline void WriteWholeFile(const std::string& path, const void* data, std::size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Require(fd >= 0, "cannot open a scratch file");
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        Require(written > 0, "cannot write a scratch file");
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace fuzz
