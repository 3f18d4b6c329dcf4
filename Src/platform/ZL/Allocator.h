// Allocation of component objects, through the core small-block allocator.
#pragma once

#include <cstddef>
#include <new>

namespace ZL {

class Allocator {
public:
    // Never returns null; raises std::bad_alloc.
    static void* Allocate(std::size_t bytes);
    // bytes is the size given to Allocate. A null pointer is ignored.
    static void Dispose(void* pointer, std::size_t bytes);
    // Blocks handed out and not yet disposed, for leak checks.
    static std::size_t OutstandingBlocks();
};

// Classes deriving from Allocated<T> are allocated through Allocator.
template <typename T>
class Allocated {
public:
    static void* operator new(std::size_t bytes) { return Allocator::Allocate(bytes); }
    static void operator delete(void* pointer, std::size_t bytes) {
        Allocator::Dispose(pointer, bytes);
    }

protected:
    Allocated() = default;
    ~Allocated() = default;
};

}  // namespace ZL
