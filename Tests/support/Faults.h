// Genuine fault signals for tests of the fault guards.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>

namespace lptest {

// Stores to a page mapped without access, which raises SIGSEGV. Unlike a
// store through a null pointer it is no undefined behaviour, so a build
// with UndefinedBehaviorSanitizer reaches the fault instead of stopping
// before it.
inline void StoreToInaccessiblePage() {
    constexpr std::size_t kPageSize = 4096;
    static void* const page =
        ::mmap(nullptr, kPageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    *static_cast<volatile int*>(page) = 1;
}

}  // namespace lptest
