// An open file descriptor owned for a scope.
#pragma once

#include <unistd.h>

namespace qrvcore {
namespace filesupport {

class FileDescriptor {
public:
    // Owns fd (-1: none).
    explicit FileDescriptor(int fd = -1) : mFd(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor, or -1.
    int Get() const { return mFd; }
    // Closes the one owned and owns fd instead.
    void Reset(int fd = -1) {
        if (mFd >= 0) ::close(mFd);
        mFd = fd;
    }

private:
    int mFd;
};

}  // namespace filesupport
}  // namespace qrvcore
