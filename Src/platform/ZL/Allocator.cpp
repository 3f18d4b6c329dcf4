// Implements ZL/Allocator.h.
#include "ZL/Allocator.h"

#include "qrvcore/utility/SmallBlockAllocator.h"

namespace ZL {

// Forwards component allocation to the core small-block allocator and keeps no state itself, so
// the outstanding count is that allocator's own.
void* Allocator::Allocate(std::size_t bytes) {
    return qrvcore::utility::SmallBlockAllocator::Allocate(bytes);
}

void Allocator::Dispose(void* pointer, std::size_t bytes) {
    qrvcore::utility::SmallBlockAllocator::Dispose(pointer, bytes);
}

std::size_t Allocator::OutstandingBlocks() {
    return qrvcore::utility::SmallBlockAllocator::OutstandingBlocks();
}

}  // namespace ZL
