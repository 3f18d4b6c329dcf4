// Exclusive device access: the holder re-enters, others wait, and a stranger's release is ignored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/FakeDevices.h"

namespace {

using namespace std::chrono_literals;

// Checks exclusive access to a device as a lock that belongs to a thread and counts how often that
// thread took it. Another thread gets in only when releases have matched the holder's acquires,
// and a release from a thread that does not hold it has no effect.
TEST(ExclusiveAccess, TheHolderTakesItAgainAndOthersWaitForTheLastRelease) {
    const auto device = dktest::MakeDevice(dktest::OpenCLGPU());
    device->AcquireExclusiveAccess();
    device->AcquireExclusiveAccess();  // a drawing pass holding it while a batch takes it
    EXPECT_TRUE(device->HoldsExclusiveAccess());

    std::atomic<bool> entered{false};
    std::thread other([&] {
        device->AcquireExclusiveAccess();
        entered = true;
        EXPECT_TRUE(device->HoldsExclusiveAccess());
        device->ReleaseExclusiveAccess();
    });

    // The pause gives the other thread time to reach its acquire, so that a wrong early entry
    // would show in the flag.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(entered);
    device->ReleaseExclusiveAccess();
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(entered) << "the first release of two must not let another thread in";
    EXPECT_TRUE(device->HoldsExclusiveAccess());

    // This matches the second acquire and must come before the join, since the other thread cannot
    // finish until it gets in.
    device->ReleaseExclusiveAccess();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(device->HoldsExclusiveAccess());
}

TEST(ExclusiveAccess, AReleaseByAThreadThatDoesNotHoldItChangesNothing) {
    const auto device = dktest::MakeDevice(dktest::OpenCLGPU());
    device->AcquireExclusiveAccess();
    std::thread stranger([&] {
        device->ReleaseExclusiveAccess();
        EXPECT_FALSE(device->HoldsExclusiveAccess());
    });
    stranger.join();
    EXPECT_TRUE(device->HoldsExclusiveAccess());
    device->ReleaseExclusiveAccess();
    EXPECT_FALSE(device->HoldsExclusiveAccess());

    device->ReleaseExclusiveAccess();  // unpaired: ignored, and the access is still usable
    // A different thread has to get in here. Had the unpaired release upset the count, this
    // acquire could block and the join would hang.
    std::thread later([&] {
        device->AcquireExclusiveAccess();
        device->ReleaseExclusiveAccess();
    });
    later.join();
}

}  // namespace
