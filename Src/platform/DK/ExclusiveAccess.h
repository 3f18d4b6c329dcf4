// A lock one thread holds at a time, which that thread may take again:
// each Acquire needs its own Release.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace DK {

class ExclusiveAccess {
public:
    ExclusiveAccess() = default;
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

    // Waits while another thread holds the access.
    void Acquire();
    // A release by a thread that does not hold the access is ignored.
    void Release();
    bool IsHeldByCurrentThread() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    std::thread::id mOwner;
    int mDepth = 0;
};

}  // namespace DK
