// Bounded reading of small files (settings, lists) that never blocks on a
// special file and never reads without end.
#pragma once

#include <cstddef>
#include <string>

namespace qrvcore {
namespace filesupport {

// Settings and list files are read up to this many bytes.
constexpr std::size_t kSettingsFileReadLimit = 1024 * 1024;

struct RegularFileRead {
    enum class Status {
        kRead,        // bytes holds the text
        kMissing,     // no file of that name
        kUnreadable,  // it exists but is no regular file or cannot be read
    };
    Status status = Status::kMissing;
    std::string bytes;
    int error = 0;  // the system error number when not read
};

// Reads the regular file at path (following symbolic links), at most limit
// bytes. A FIFO, device, socket or folder is unreadable and is opened
// without blocking. When the file is longer than limit, the text after the
// last line end within the limit is dropped, so no line is read cut short.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit);

}  // namespace filesupport
}  // namespace qrvcore
