// Files on disk. Paths are UTF-16 and UTF-8 on disk; every call returns 0
// on success or a negative code (minus the system error number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZL {

enum FileAccess : int { kFileAccessRead = 1, kFileAccessWrite = 2, kFileAccessReadWrite = 3 };

enum FileDisposition : int {
    kFileCreateNew = 1,     // fails when the file exists
    kFileCreateAlways = 2,  // creates or truncates (replace)
    kFileOpenExisting = 3,  // fails when the file is missing
    kFileOpenAlways = 4,    // opens, creating when missing
};

enum FileAttributes : int { kFileAttributeNormal = 1 };

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file.
    int Open(const std::u16string& path, int access);
    // share and attributes are accepted for the callers' sake (there is no
    // sharing mode here); writeThrough flushes each Write to disk.
    int Create(const std::u16string& path, int access, int share, int disposition, int attributes,
               bool writeThrough);

    // The size in bytes, or a negative code.
    std::int64_t SizeOnDisk() const;
    // Reads exactly bytes; a short read is an error unless outRead is
    // given, which then receives the count (0 at the end of the file).
    int Read(void* buffer, std::size_t bytes, std::size_t* outRead = nullptr);
    int Write(const void* data, std::size_t bytes);
    int Close();
    bool IsOpen() const { return mFd >= 0; }

private:
    int mFd = -1;
    bool mWriteThrough = false;
};

}  // namespace ZL
