// Implements DK/ExclusiveAccess.h.
#include "DK/ExclusiveAccess.h"

namespace DK {

void ExclusiveAccess::Acquire() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mMutex);
    // The owner passes at once when it acquires again, and only the depth grows; other threads
    // sleep until the depth is 0.
    mReleased.wait(lock, [&] { return mDepth == 0 || mOwner == self; });
    mOwner = self;
    ++mDepth;
}

void ExclusiveAccess::Release() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mDepth == 0 || mOwner != std::this_thread::get_id()) return;
    if (--mDepth > 0) return;
    mOwner = std::thread::id();
    // Unlocking first spares the woken threads from blocking on a mutex that is still held.
    lock.unlock();
    mReleased.notify_all();
}

bool ExclusiveAccess::IsHeldByCurrentThread() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // The depth is tested too, since the owner means something only while it is above 0.
    return mDepth > 0 && mOwner == std::this_thread::get_id();
}

}  // namespace DK
