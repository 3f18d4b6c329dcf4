// A file's bytes in memory: a private, copy-on-write mapping of the file
// followed by zeroed memory of no file, so that code may read a little past
// the end of the last byte. Should the file be cut short while mapped, the
// pages it lost read as zeros (ZeroFillGuard) rather than stop the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "ZeroFillGuard.h"

namespace play {

class FileMapping {
public:
    // Maps the first bytes (at least 1) of the regular file open on
    // descriptor, with at least slack readable bytes after them, to be read
    // mostly in order (the system reads ahead of Populate); the descriptor
    // may be closed afterwards. Null when the system cannot map it or
    // cannot populate pages on request, or no guard is free.
    static std::unique_ptr<FileMapping> Map(int descriptor, std::size_t bytes, std::size_t slack);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // The file's bytes mapped.
    std::size_t Size() const { return mBytes; }
    // The byte at offset of the file (offset at most Size()); its pages
    // may be written, which changes this mapping only.
    std::uint8_t* At(std::size_t offset) const { return mStart + offset; }
    // Makes the pages of the count bytes from offset present, reading the
    // file on the calling thread where it must, so that later reads take no
    // page fault; false (and no signal) when some of them lie past the
    // file's end now or cannot be read.
    bool Populate(std::size_t offset, std::size_t count) const;

private:
    FileMapping(std::uint8_t* start, std::size_t reserved, std::size_t bytes)
        : mStart(start),
          mReserved(reserved),
          mBytes(bytes),
          mGuard(std::in_place, start, reserved) {}
    // The pages that hold the count bytes from offset: their first byte
    // and length.
    std::pair<std::uint8_t*, std::size_t> PagesOf(std::size_t offset, std::size_t count) const;

    std::uint8_t* const mStart;
    // All the address space taken: the file's pages and the zeroed ones.
    const std::size_t mReserved;
    const std::size_t mBytes;
    std::optional<ZeroFillGuard> mGuard;
};

}  // namespace play
