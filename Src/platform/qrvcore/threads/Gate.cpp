// Implements qrvcore/threads/Gate.h.
#include "qrvcore/threads/Gate.h"

#include <chrono>

namespace qrvcore {
namespace threads {

// Notifies under the lock: a waiter that passes may destroy the gate as soon
// as it can take the lock, which is then after the notification.
void Gate::Open() {
    std::lock_guard<std::mutex> guard(mMutex);
    mOpen = true;
    mOpened.notify_all();
}

bool Gate::IsOpen() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mOpen;
}

bool Gate::PassThrough(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (timeoutMs < 0) {
        mOpened.wait(lock, [this] { return mOpen; });
        return true;
    }
    return mOpened.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mOpen; });
}

}  // namespace threads
}  // namespace qrvcore
