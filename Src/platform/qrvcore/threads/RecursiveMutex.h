// A recursive mutex whose lock calls carry a diagnostic name.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace qrvcore {
namespace threads {

class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // name: what the caller is doing, for diagnostics; may be null.
    void Lock(const char* name);
    // Takes the lock when that needs no wait; true when taken (undo with
    // Unlock).
    bool TryLock();
    // Only the thread that holds the lock unlocks it, once per Lock.
    void Unlock();

private:
    std::recursive_mutex mMutex;
    std::atomic<std::thread::id> mOwner{};
    int mDepth = 0;
};

class ScopedLock {
public:
    explicit ScopedLock(RecursiveMutex& mutex, const char* name = nullptr) : mMutex(mutex) {
        mMutex.Lock(name);
    }
    ~ScopedLock() { mMutex.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    RecursiveMutex& mMutex;
};

}  // namespace threads
}  // namespace qrvcore
