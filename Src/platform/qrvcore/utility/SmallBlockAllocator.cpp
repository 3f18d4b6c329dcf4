// Implements qrvcore/utility/SmallBlockAllocator.h.
#include "qrvcore/utility/SmallBlockAllocator.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace qrvcore {
namespace utility {

namespace {

// Hands out raw memory, reusing small blocks through one free list per 16-byte size class.
// Allocate takes from the class's list or else from operator new, and Dispose puts the block back
// or frees it. Both work out the class from the byte count, as blocks carry no header. One mutex
// guards the lists and the outstanding count.
constexpr std::size_t kGranularity = 16;
constexpr std::size_t kClassCount = SmallBlockAllocator::kLargestSmallBlock / kGranularity;
// Free blocks kept per size class; more are returned to the system.
constexpr std::size_t kMaxKeptPerClass = 1024;

struct Pools {
    std::mutex mutex;
    std::array<std::vector<void*>, kClassCount> free;
    std::size_t outstanding = 0;
};

Pools& AllPools() {
    // Never destroyed: objects may be disposed while the process exits.
    static Pools* pools = new Pools();
    return *pools;
}

// 0 to 16 bytes give class 0, 17 gives class 1 and 256 gives class 15, the last one.
std::size_t ClassOf(std::size_t bytes) {
    return (bytes == 0 ? 0 : (bytes - 1) / kGranularity);
}

std::size_t ClassSize(std::size_t sizeClass) {
    return (sizeClass + 1) * kGranularity;
}

}  // namespace

void* SmallBlockAllocator::Allocate(std::size_t bytes) {
    auto& pools = AllPools();
    if (bytes > kLargestSmallBlock) {
        // The count goes up only after operator new has succeeded, so a throw leaves it unchanged.
        void* block = ::operator new(bytes);
        std::lock_guard<std::mutex> guard(pools.mutex);
        ++pools.outstanding;
        return block;
    }
    const std::size_t sizeClass = ClassOf(bytes);
    {
        std::lock_guard<std::mutex> guard(pools.mutex);
        auto& free = pools.free[sizeClass];
        if (!free.empty()) {
            void* block = free.back();
            free.pop_back();
            ++pools.outstanding;
            return block;
        }
    }
    // The full class size is requested, not bytes, because the block may later serve a larger
    // request of the same class: one made for 20 bytes holds 32.
    void* block = ::operator new(ClassSize(sizeClass));
    std::lock_guard<std::mutex> guard(pools.mutex);
    ++pools.outstanding;
    return block;
}

void SmallBlockAllocator::Dispose(void* pointer, std::size_t bytes) {
    if (!pointer) return;
    auto& pools = AllPools();
    {
        std::lock_guard<std::mutex> guard(pools.mutex);
        --pools.outstanding;
        if (bytes <= kLargestSmallBlock) {
            auto& free = pools.free[ClassOf(bytes)];
            if (free.size() < kMaxKeptPerClass) {
                free.push_back(pointer);
                return;
            }
        }
    }
    ::operator delete(pointer);
}

std::size_t SmallBlockAllocator::OutstandingBlocks() {
    auto& pools = AllPools();
    std::lock_guard<std::mutex> guard(pools.mutex);
    return pools.outstanding;
}

}  // namespace utility
}  // namespace qrvcore
