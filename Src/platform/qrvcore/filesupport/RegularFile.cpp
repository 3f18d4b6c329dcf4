// Bounded, non-blocking reading of regular files.
#include "qrvcore/filesupport/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "qrvcore/filesupport/FileDescriptor.h"

namespace qrvcore {
namespace filesupport {
namespace {

// Opens a file, checks on the open descriptor that it is a regular one, and reads it into a buffer
// sized from its length and the limit. The outcome travels in RegularFileRead: a missing file
// keeps the default status, while other failures pass through Unreadable with their errno.
RegularFileRead Unreadable(int error) {
    RegularFileRead result;
    result.status = RegularFileRead::Status::kUnreadable;
    result.error = error;
    return result;
}

// Reads up to bytes.size() bytes; the count read, or -errno.
long long ReadUpTo(int fd, std::string& bytes) {
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, &bytes[total], bytes.size() - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        // End of file can come early when the file has shrunk since its size was taken.
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(total);
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return RegularFileRead();
        return Unreadable(errno);
    }
    struct stat info;
    // Asking the descriptor rather than the path means the check and the read concern the same
    // file, even if the name is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0) return Unreadable(errno);
    if (!S_ISREG(info.st_mode)) return Unreadable(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);

    // One byte more than the limit tells a file that is longer.
    const std::size_t expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    RegularFileRead result;
    // With a limit of 10, a 25-byte file gets an 11-byte buffer; filling all 11 proves it is too
    // long.
    result.bytes.assign(std::min(expected, limit) + 1, '\0');
    const long long read = ReadUpTo(file.Get(), result.bytes);
    if (read < 0) return Unreadable(static_cast<int>(-read));
    const bool overLimit = static_cast<std::size_t>(read) > limit;
    result.bytes.resize(std::min(static_cast<std::size_t>(read), limit));
    if (overLimit) {
        const std::size_t lastLineEnd = result.bytes.rfind('\n');
        // Without a line end inside the limit no line is complete, so nothing is kept.
        result.bytes.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    }
    result.status = RegularFileRead::Status::kRead;
    return result;
}

}  // namespace filesupport
}  // namespace qrvcore
