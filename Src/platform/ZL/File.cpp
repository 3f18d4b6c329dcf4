// Implements ZL/File.h.
#include "ZL/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

#include "ZL/Strings.h"

namespace ZL {

namespace {

// Wraps one POSIX file descriptor in calls that report failure as a negated errno value. Create
// maps the access and disposition values to open flags, and Open is Create with fixed arguments.
// Reading, writing and the size query then work on the stored descriptor until Close or the
// destructor gives it up. A descriptor of -1 means that no file is open.
int OpenFlags(int access) {
    // Other bits are masked off, so 5 opens for reading; 0 falls to the default, and Create
    // rejects it.
    switch (access & kFileAccessReadWrite) {
        case kFileAccessRead:
            return O_RDONLY;
        case kFileAccessWrite:
            return O_WRONLY;
        case kFileAccessReadWrite:
            return O_RDWR;
        default:
            return -1;
    }
}

// An unknown disposition gives -1, since 0 is the valid answer for kFileOpenExisting.
int CreationFlags(int disposition) {
    switch (disposition) {
        case kFileCreateNew:
            return O_CREAT | O_EXCL;
        case kFileCreateAlways:
            return O_CREAT | O_TRUNC;
        case kFileOpenExisting:
            return 0;
        case kFileOpenAlways:
            return O_CREAT;
        default:
            return -1;
    }
}

}  // namespace

File::~File() {
    Close();
}

// The source is left at -1, so its destructor does not close the descriptor that moved here.
File::File(File&& other) noexcept
    : mFd(std::exchange(other.mFd, -1)), mWriteThrough(other.mWriteThrough) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        mFd = std::exchange(other.mFd, -1);
        mWriteThrough = other.mWriteThrough;
    }
    return *this;
}

int File::Open(const std::u16string& path, int access) {
    return Create(path, access, 0, kFileOpenExisting, kFileAttributeNormal, false);
}

int File::Create(const std::u16string& path, int access, int /*share*/, int disposition,
                 int /*attributes*/, bool writeThrough) {
    const int accessFlags = OpenFlags(access);
    const int creationFlags = CreationFlags(disposition);
    if (accessFlags < 0 || creationFlags < 0 || path.empty()) return -EINVAL;
    // Invalid arguments have returned by now and leave the current file open. If the open below
    // fails, the object stays closed.
    Close();
    const int fd =
        ::open(MakeStdString(path).c_str(), accessFlags | creationFlags | O_CLOEXEC, 0644);
    if (fd < 0) return -errno;
    mFd = fd;
    mWriteThrough = writeThrough;
    return 0;
}

std::int64_t File::SizeOnDisk() const {
    struct stat info;
    if (mFd < 0) return -EBADF;
    if (::fstat(mFd, &info) != 0) return -errno;
    return static_cast<std::int64_t>(info.st_size);
}

int File::Read(void* buffer, std::size_t bytes, std::size_t* outRead) {
    if (mFd < 0) return -EBADF;
    auto* bytesOut = static_cast<char*>(buffer);
    std::size_t total = 0;
    // One read may return fewer bytes than asked, so the loop goes on until the buffer is full or
    // the file ends.
    while (total < bytes) {
        const ssize_t n = ::read(mFd, bytesOut + total, bytes - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    // Asking for 100 bytes with 60 left stores 60 and returns 0 here; without outRead the same
    // read returns -EIO. After a read error outRead is not written.
    if (outRead) {
        *outRead = total;
        return 0;
    }
    return total == bytes ? 0 : -EIO;
}

int File::Write(const void* data, std::size_t bytes) {
    if (mFd < 0) return -EBADF;
    const auto* bytesIn = static_cast<const char*>(data);
    std::size_t total = 0;
    while (total < bytes) {
        const ssize_t n = ::write(mFd, bytesIn + total, bytes - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        total += static_cast<std::size_t>(n);
    }
    // Synced once after the whole buffer, not after each partial write.
    if (mWriteThrough && ::fdatasync(mFd) != 0) return -errno;
    return 0;
}

int File::Close() {
    if (mFd < 0) return 0;
    // Cleared before the close, so a second Close returns 0 and cannot hit a reused descriptor
    // number, even when this one fails.
    const int fd = std::exchange(mFd, -1);
    return ::close(fd) == 0 ? 0 : -errno;
}

}  // namespace ZL
