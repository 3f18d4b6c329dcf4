// Implements the named recursive mutex of qrvcore/threads/RecursiveMutex.h.
#include "qrvcore/threads/RecursiveMutex.h"

#include <cassert>

namespace qrvcore {
namespace threads {

// Records owner and depth beside a std::recursive_mutex so that Unlock can assert the caller holds
// it. Both are changed only while the mutex is held.
void RecursiveMutex::Lock(const char* /*name*/) {
    mMutex.lock();
    if (mDepth++ == 0) mOwner = std::this_thread::get_id();
}

bool RecursiveMutex::TryLock() {
    if (!mMutex.try_lock()) return false;
    if (mDepth++ == 0) mOwner = std::this_thread::get_id();
    return true;
}

void RecursiveMutex::Unlock() {
    assert(mOwner == std::this_thread::get_id() && mDepth > 0 &&
           "RecursiveMutex unlocked by a thread that does not hold it");
    // Cleared before the release; afterwards another thread may already be recording itself.
    if (--mDepth == 0) mOwner = std::thread::id();
    mMutex.unlock();
}

}  // namespace threads
}  // namespace qrvcore
