// The recursive mutex: the holder locks again, others wait for the last unlock.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "qrvcore/threads/RecursiveMutex.h"

using namespace qrvcore::threads;

TEST(RecursiveMutex, HolderLocksAgainAndOthersWaitForTheLastUnlock) {
    RecursiveMutex mutex;
    std::atomic<bool> otherHasIt{false};
    mutex.Lock("first");
    mutex.Lock(nullptr);
    std::thread other([&] {
        ScopedLock lock(mutex, "other");
        otherHasIt = true;
    });
    mutex.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherHasIt.load());
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(otherHasIt.load());
}
