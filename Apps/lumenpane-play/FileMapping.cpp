// FileMapping: a file mapped privately over zeroed address space.
#include "FileMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace play {
namespace {

std::size_t PageBytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t RoundUpToPage(std::size_t bytes) {
    return (bytes + PageBytes() - 1) / PageBytes() * PageBytes();
}

// madvise, again when a signal interrupted it.
bool Advise(void* start, std::size_t length, int advice) {
    int result;
    do result = madvise(start, length, advice);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

std::unique_ptr<FileMapping> FileMapping::Map(int descriptor, std::size_t bytes,
                                              std::size_t slack) {
    const std::size_t filePages = RoundUpToPage(bytes);
    // Zeroed pages first, then the file's laid over the start of them: the
    // slack past the file's last page is memory of no file.
    const std::size_t reserved = std::max(filePages, RoundUpToPage(bytes + slack));
    void* start = mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    std::unique_ptr<FileMapping> mapping(
        new FileMapping(static_cast<std::uint8_t*>(start), reserved, bytes));
    if (!mapping->mGuard->IsGuarding() ||
        mmap(start, filePages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, descriptor, 0) ==
            MAP_FAILED ||
        !Advise(start, PageBytes(), MADV_POPULATE_READ) ||
        !Advise(start, filePages, MADV_SEQUENTIAL))
        return nullptr;
    return mapping;
}

FileMapping::~FileMapping() {
    // Unguarded first: the addresses may be another mapping's once let go.
    mGuard.reset();
    munmap(mStart, mReserved);
}

std::pair<std::uint8_t*, std::size_t> FileMapping::PagesOf(std::size_t offset,
                                                           std::size_t count) const {
    const std::size_t first = offset / PageBytes() * PageBytes();
    const std::size_t end = std::min(RoundUpToPage(offset + count), mReserved);
    return {mStart + first, end > first ? end - first : 0};
}

bool FileMapping::Populate(std::size_t offset, std::size_t count) const {
    const auto [start, length] = PagesOf(offset, count);
    return length == 0 || Advise(start, length, MADV_POPULATE_READ);
}

}  // namespace play
