// The allocator of small, frequently made objects: blocks of up to
// kLargestSmallBlock bytes are kept for reuse after Dispose, larger ones go
// straight to the system.
#pragma once

#include <cstddef>

namespace qrvcore {
namespace utility {

class SmallBlockAllocator {
public:
    static constexpr std::size_t kLargestSmallBlock = 256;

    // Never returns null; raises std::bad_alloc.
    static void* Allocate(std::size_t bytes);
    // bytes must be the size given to Allocate. A null pointer is ignored.
    static void Dispose(void* pointer, std::size_t bytes);
    // Blocks handed out and not yet disposed.
    static std::size_t OutstandingBlocks();
};

}  // namespace utility
}  // namespace qrvcore
