// Files that are no regular file (a FIFO, a link to an endless device, a
// folder) put where a reader expects a small text file, and a bounded run of
// the reader that unblocks it when it hangs in the FIFO.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace lptest {

enum class SpecialFile { kFifo, kEndlessDevice, kFolder };

struct SpecialFileCase {
    SpecialFile kind;
    const char* name;
};

inline constexpr SpecialFileCase kSpecialFileCases[] = {
    {SpecialFile::kFifo, "a FIFO"},
    {SpecialFile::kEndlessDevice, "a link to /dev/zero"},
    {SpecialFile::kFolder, "a folder"},
};

// Replaces whatever is at path by the special file; false when that fails.
inline bool MakeSpecialFile(SpecialFile kind, const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
        case SpecialFile::kFifo:
            return ::mkfifo(path.c_str(), 0644) == 0;
        case SpecialFile::kEndlessDevice:
            return ::symlink("/dev/zero", path.c_str()) == 0;
        case SpecialFile::kFolder:
            return std::filesystem::create_directory(path, ignored);
    }
    return false;
}

// Whether path is still the special file of that kind.
inline bool IsSpecialFile(SpecialFile kind, const std::string& path) {
    std::error_code ignored;
    const auto status = std::filesystem::symlink_status(path, ignored);
    switch (kind) {
        case SpecialFile::kFifo:
            return std::filesystem::is_fifo(status);
        case SpecialFile::kEndlessDevice:
            return std::filesystem::is_symlink(status);
        case SpecialFile::kFolder:
            return std::filesystem::is_directory(status);
    }
    return false;
}

// Runs reader on another thread; true when it ends within the time. Code
// still blocked opening, reading or writing a FIFO at path is then released
// (the FIFO is opened and closed for both reading and writing, with SIGPIPE
// ignored for a write that then finds no reader) so that the test can end.
inline bool EndsWithin(const std::function<void()>& reader, const std::string& path,
                       std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::future<void> run = std::async(std::launch::async, reader);
    if (run.wait_for(limit) == std::future_status::ready) {
        run.get();
        return true;
    }
    ::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        if (run.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
    }
    return false;
}

}  // namespace lptest
