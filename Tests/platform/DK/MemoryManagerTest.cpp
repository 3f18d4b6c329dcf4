// Device memory: reuse of released buffers, release after an event, purges,
// the budget and the memory-pressure handlers.
#include <gtest/gtest.h>

#include <vector>

#include "DK/MemoryManager.h"
#include "support/DeviceFrames.h"

namespace {

// Exercises the device memory managers on a real OpenCL device. Most tests build their own manager
// over the fixture's context with a chosen byte budget, so cached and live amounts can be
// predicted; the pinned memory test uses the device's own managers. A buffer goes back to its
// manager's cache when its last DeviceMemoryPtr is dropped, or through FreeAfterEvent, and stays
// live there until it is reused or purged. The compute context supplies the writes, copies and
// reads that show what a buffer holds.
class MemoryManagerTest : public testing::Test {
protected:
    // Skipping here keeps the test body from running, so the tests use both handles without
    // checking them.
    void SetUp() override {
        const auto device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        context = static_cast<cl_context>(device->GetContextHandle());
        compute = device->GetComputeContext();
    }

    // Both are borrowed from the device, and the fixture releases neither.
    cl_context context = nullptr;
    DK::ComputeContext* compute = nullptr;
};

TEST_F(MemoryManagerTest, ReleasedBuffersServeLaterRequestsUpToTwiceTheirSize) {
    DK::MemoryManager memory(*DK::LoadOpenCL(), context, CL_MEM_READ_WRITE, 1 << 20);
    cl_mem handle = nullptr;
    {
        DK::DeviceMemoryPtr first = memory.Allocate(4096);
        ASSERT_TRUE(first);
        handle = first->handle;
    }
    EXPECT_EQ(memory.GetLiveBufferCount(), 1u) << "cached, not released";
    // The cached 4096 bytes are within twice 3072, which is 6144, so the buffer is reused. The
    // temporary gives it back at the end of the statement, so it is cached again when 1024 bytes
    // are asked for, but 4096 is more than 2048 and a new buffer is made.
    EXPECT_EQ(memory.Allocate(1024 * 3)->handle, handle);
    DK::DeviceMemoryPtr small = memory.Allocate(1024);
    EXPECT_NE(small->handle, handle) << "four times too large to serve";
    EXPECT_FALSE(memory.Allocate(0));
}

TEST_F(MemoryManagerTest, PurgeReleasesCachedBuffersOldestFirstAndNeverHandedOutOnes) {
    DK::MemoryManager memory(*DK::LoadOpenCL(), context, CL_MEM_READ_WRITE, 1 << 20);
    DK::DeviceMemoryPtr kept = memory.Allocate(1000);
    // The result is dropped at once, so the buffer goes straight to the cache. It is too small for
    // the 3000 bytes asked for next, which leaves three live buffers with this one the oldest in
    // the cache.
    memory.Allocate(2000);
    memory.Allocate(3000);
    ASSERT_EQ(memory.GetLiveBufferCount(), 3u);
    // Whole buffers are released until the amount is reached: one byte costs the 2000-byte buffer,
    // and the 3000-byte one stays.
    EXPECT_TRUE(memory.Purge(1));
    EXPECT_EQ(memory.GetLiveBytes(), 1000u + 3000u);
    EXPECT_TRUE(memory.Purge(~0ull));
    EXPECT_EQ(memory.GetLiveBufferCount(), 1u);
    EXPECT_FALSE(memory.Purge(~0ull)) << "nothing cached and no handler";
}

TEST_F(MemoryManagerTest, ABufferFreedAfterAnEventIsReusedOnlyOnceTheCopyIsDone) {
    DK::MemoryManager memory(*DK::LoadOpenCL(), context, CL_MEM_READ_WRITE, 1 << 24);
    const std::vector<cl_int> values(1 << 16, 7);
    DK::DeviceMemoryPtr source = memory.Allocate(values.size() * sizeof(cl_int));
    // The target is half as large again as the source, 393216 bytes against 262144. A later
    // request for 262144 can therefore be served from it, while the source is still held and
    // cannot be handed out.
    DK::DeviceMemoryPtr target = memory.Allocate(values.size() * sizeof(cl_int) * 3 / 2);
    ASSERT_EQ(compute->WriteBuffer(source->handle, values.data(), values.size() * sizeof(cl_int)),
              CL_SUCCESS);
    DK::Event copied;
    ASSERT_EQ(compute->CopyBuffer(source->handle, target->handle, values.size() * sizeof(cl_int),
                                  &copied),
              CL_SUCCESS);
    ASSERT_TRUE(copied);
    const cl_mem targetHandle = target->handle;
    // The pointer is given up while the copy may still be running, so the manager has to tie the
    // buffer's reuse to the event.
    memory.FreeAfterEvent(target, copied);
    EXPECT_FALSE(target);
    DK::DeviceMemoryPtr again = memory.Allocate(values.size() * sizeof(cl_int));
    ASSERT_EQ(again->handle, targetHandle);
    std::vector<cl_int> read(values.size());
    // Finding the copied values in the reused buffer shows that the copy went into it before
    // anyone else could write there.
    ASSERT_EQ(compute->ReadBuffer(again->handle, read.data(), read.size() * sizeof(cl_int)),
              CL_SUCCESS);
    EXPECT_EQ(read, values);
}

TEST_F(MemoryManagerTest, OverTheBudgetThePressureHandlersAreAskedForTheShortfall) {
    DK::MemoryManager memory(*DK::LoadOpenCL(), context, CL_MEM_READ_WRITE, 10000);
    DK::DeviceMemoryPtr held = memory.Allocate(8000);
    std::vector<std::uint64_t> asked;
    const int token = memory.AddMemoryPressureHandler([&](std::uint64_t bytes) {
        asked.push_back(bytes);
        // The handler returns a buffer to the same manager that is calling it, so Allocate has to
        // accept returned buffers while handlers run.
        held.reset();  // returns 8000 bytes to the cache, which the retry purges
        return std::uint64_t{8000};
    });
    memory.Allocate(500);  // cached at once when dropped
    // With 8000 bytes held and 500 cached, 6000 more would pass the budget of 10000. Purging the
    // cache frees 500, so the handler is asked for the remaining 5500.
    DK::DeviceMemoryPtr large = memory.Allocate(6000);
    ASSERT_TRUE(large);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], 6000u - 500u) << "after the 500 cached bytes";

    memory.RemoveMemoryPressureHandler(token);
    // The 6000 held and 9000 more pass the budget with nothing left to purge. The list of requests
    // must not grow, which shows that the removed handler is not called.
    EXPECT_FALSE(memory.Allocate(9000)) << "no handler frees the 6000 held";
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(MemoryManagerTest, PinnedBuffersMapForTheHostAfterADeviceCopy) {
    const auto device = devicetest::OpenCLDevice();
    DK::PinnedMemoryManager& pinned = *device->GetPinnedMemoryManager();
    DK::MemoryManager& memory = *device->GetMemoryManager();
    const cl_int values[4] = {1, 2, 3, 4};
    DK::DeviceMemoryPtr source = memory.Allocate(sizeof values);
    ASSERT_EQ(compute->WriteBuffer(source->handle, values, sizeof values), CL_SUCCESS);
    DK::DeviceMemoryPtr staging = pinned.Allocate(sizeof values);
    ASSERT_TRUE(staging);
    DK::Event copied;
    ASSERT_EQ(compute->CopyBuffer(source->handle, staging->handle, sizeof values, &copied),
              CL_SUCCESS);
    void* mapped = pinned.Map(compute->GetQueueHandle(), *staging);
    ASSERT_NE(mapped, nullptr);
    // The mapping is requested before the copy is known to be done, so this wait has to come
    // before the first read through the pointer.
    copied.Wait();
    EXPECT_EQ(static_cast<cl_int*>(mapped)[3], 4);
    DK::Event unmapped;
    EXPECT_EQ(pinned.Unmap(compute->GetQueueHandle(), *staging, mapped, &unmapped), CL_SUCCESS);
    // Handing over the unmap's event keeps the buffer from being reused while the unmap is still
    // pending.
    pinned.FreeAfterEvent(staging, unmapped);
    EXPECT_TRUE(pinned.Purge(~0ull));
}

}  // namespace
