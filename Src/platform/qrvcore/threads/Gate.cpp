#include "qrvcore/threads/Gate.h"

#include <chrono>

namespace qrvcore {
namespace threads {

void Gate::Open() {
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mOpen = true;
    }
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
