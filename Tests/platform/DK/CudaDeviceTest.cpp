// A CUDA device against a scripted driver table: its compute context owns
// one stream from creation to destruction, and the device library's work
// on it finds its kernels in the device's module, sets their parameters at
// their aligned offsets, launches on that stream and maps driver errors to
// the library's statuses; its staging memory is host memory of the table,
// and its device-to-host copies queue on the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "DK/ComputeContext.h"
#include "DK/CudaKernelLaunch.h"
#include "DK/FrameKernels.h"
#include "DK/GPUVideoFrame.h"
#include "DK/MemoryManager.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/FakeDevices.h"
#include "support/ScriptedCudaDriver.h"

namespace {

using cudatest::Script;
using namespace qrvmediatypes;

constexpr std::int32_t kFailure = FK::kResultFailure;
constexpr std::int32_t kOutOfMemory = DK::kResultOutOfMemory;

// Device addresses the scripted driver never dereferences.
void* const kSource = reinterpret_cast<void*>(0x10000);
void* const kDestination = reinterpret_cast<void*>(0x20000);

// Fixture for a device that runs on the scripted driver. The script's state is static and outlives
// a test, so SetUp and TearDown both reset it, and the order of steps in each decides which driver
// calls end up in the log a test compares.
class CudaDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        Script::Reset();
        device = boost::make_shared<dktest::FakeCudaDevice>(dktest::CUDAGPU(), cuda);
        // Asking for the context here puts its stream creation ahead of the clear below, so a
        // test's expected log starts with the test's own calls.
        ASSERT_TRUE(device->GetComputeContext());
        Script::log.clear();
    }
    void TearDown() override {
        // The device goes before the reset, so whatever its destruction logs is wiped too and
        // cannot show up in the next test.
        device.reset();
        Script::Reset();
    }

    // Declared before the device, so it is destroyed after it. The context keeps the address of
    // the table it is given, not a copy, and the table has to outlive it.
    const DK::CudaDriverTable cuda = cudatest::ScriptedDriver();
    boost::shared_ptr<DK::Device> device;
};

TEST(CudaComputeContextTest, OwnsOneStreamOfItsTableFromCreationToDestruction) {
    Script::Reset();
    const DK::CudaDriverTable cuda = cudatest::ScriptedDriver();
    auto context = DK::ComputeContext::CreateCuda(cuda);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->GetFramework(), DK::kDeviceFramework_CUDA);
    // Compares addresses: the context refers to the caller's table, which must therefore stay
    // alive as long as the context.
    EXPECT_EQ(context->GetCudaDriver(), &cuda);
    EXPECT_EQ(cudatest::StreamName(context->GetStreamHandle()), "stream 1");
    EXPECT_EQ(context->GetQueueHandle(), nullptr);
    EXPECT_EQ(context->Finish(), CL_INVALID_COMMAND_QUEUE) << "no OpenCL queue to finish";
    EXPECT_EQ(context->Synchronize(), 0);
    context.reset();
    // The first synchronize comes from the explicit call above, the second from the destructor,
    // which waits before it destroys the stream. The refused Finish leaves no entry.
    const std::vector<std::string> calls = {"create stream flags 0", "synchronize stream 1",
                                            "synchronize stream 1", "destroy stream 1"};
    EXPECT_EQ(Script::log, calls) << "work is waited for before the stream goes";
    EXPECT_EQ(Script::streamsDestroyed, 1);
}

TEST(CudaComputeContextTest, NoContextWithoutAStreamItCanDestroy) {
    const struct {
        const char* what;
        bool withDestroy;
        const char* failing;
    } cases[] = {
        {"the driver refuses the stream", true, "stream"},
        {"the table has no stream destroy entry", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script::Reset();
        Script::failing = c.failing;
        Script::failure = 2;
        DK::CudaDriverTable cuda = cudatest::ScriptedDriver();
        if (!c.withDestroy) cuda.cuStreamDestroy = nullptr;
        EXPECT_FALSE(DK::ComputeContext::CreateCuda(cuda));
        // In the second case a count of zero means the table is checked before a stream is
        // requested; a stream made first could not be destroyed through that table.
        EXPECT_EQ(Script::streamsCreated, 0);
        EXPECT_EQ(Script::streamsDestroyed, 0);
    }
}

// Traces the alignment rule through mixed sizes. The int ends at 4, so the 8-byte pointer moves up
// to 8 and ends at 16; the next int ends at 20, so the 16-byte vector moves up to 32 and ends at
// 48; the float ends at 52, which is the total, with no padding at the tail.
TEST(CudaParametersTest, EachSitsAtTheNextOffsetAlignedToItsSize) {
    Script::Reset();
    const DK::CudaDriverTable cuda = cudatest::ScriptedDriver();
    const std::int32_t first = 7, third = 9;
    // Logged in decimal: 0xABC is 2748. The float further down is logged as its bit pattern, where
    // 1.0f reads 1065353216.
    const DK::CUdeviceptr pointer = 0xABC;
    const cl_int4 vector = {{1, 2, 3, 4}};
    const float last = 1.0f;
    EXPECT_EQ(DK::SetCudaParameters(cuda, nullptr,
                                    {DK::CudaParameterOf(first), DK::CudaParameterOf(pointer),
                                     DK::CudaParameterOf(third), DK::CudaParameterOf(vector),
                                     DK::CudaParameterOf(last)}),
              DK::kCudaSuccess);
    const std::vector<std::string> calls = {"param 0 7",        "param 8 2748",        "param 16 9",
                                            "param 32 1,2,3,4", "param 48 1065353216", "size 52"};
    EXPECT_EQ(Script::log, calls);
}

TEST_F(CudaDeviceTest, ConversionsFindTheLibrarysKernelsAndLaunchThemOnTheContextsStream) {
    // The script logs pointers as decimal numbers, so the expected entries are built from the same
    // constants.
    const std::string source = std::to_string(reinterpret_cast<std::uintptr_t>(kSource));
    const std::string destination = std::to_string(reinterpret_cast<std::uintptr_t>(kDestination));
    const struct {
        const char* what;
        std::function<std::int32_t()> call;
        const char* kernel;
        std::vector<std::string> calls;
    } cases[] = {
        {"half floats into bytes: pointers at 0 and 16, pitches in pixels",
         [&] {
             // Pitches arrive in bytes and reach the kernel in pixels: 15360 / 8 and 7680 / 4 both
             // give 1920. The grid is the size divided by the 16x16 block, rounded up: 1920 / 16 =
             // 120 and 1080 / 16 = 67.5, so 68. Nothing is waited for, so the log ends with the
             // launch.
             return DK::PixelFormatConvert(device, kSource, 15360, kPixelFormat_GPU_BGRA_4444_16f,
                                           kDestination, 7680, kPixelFormat_BGRX_4444_8u, 1920,
                                           1080, kRenderQuality_Low, false, nullptr);
         },
         "DKConvertToBGRX8",
         {"param 0 " + source, "param 8 1920", "param 12 0", "param 16 " + destination,
          "param 24 1920", "param 28 1920", "param 32 1080", "size 36", "block 16x16x1",
          "grid 120x68 stream 1"}},
        {"floats into opaque half floats, waited for",
         [&] {
             // The pitches are 1024 / 16 = 64 and 512 / 8 = 64 pixels. The value at 12 is 1 for a
             // single-float source, the one at 28 is 0 for a half-float destination, and the one
             // at 32 is 1 because the destination is BGRX. A size of 33x17 needs 3x2 blocks, and
             // the true argument adds the synchronize.
             return DK::PixelFormatConvert(device, kSource, 1024, kPixelFormat_GPU_BGRA_4444_32f,
                                           kDestination, 512, kPixelFormat_GPU_BGRX_4444_16f, 33,
                                           17, kRenderQuality_Low, true, nullptr);
         },
         "DKConvertFloat",
         {"param 0 " + source, "param 8 64", "param 12 1", "param 16 " + destination, "param 24 64",
          "param 28 0", "param 32 1", "param 36 33", "param 40 17", "size 44", "block 16x16x1",
          "grid 3x2 stream 1", "synchronize stream 1"}},
        {"values kept: not opaque",
         [&] {
             // The mirror image of the case above: half floats in give 0 at 12, single floats out
             // give 1 at 28, and a BGRA destination gives 0 at 32, so alpha is carried over.
             return DK::PixelFormatConvert(device, kSource, 128, kPixelFormat_GPU_BGRA_4444_16f,
                                           kDestination, 256, kPixelFormat_GPU_BGRA_4444_32f, 16,
                                           16, kRenderQuality_Low, false, nullptr);
         },
         "DKConvertFloat",
         {"param 0 " + source, "param 8 16", "param 12 0", "param 16 " + destination, "param 24 16",
          "param 28 1", "param 32 0", "param 36 16", "param 40 16", "size 44", "block 16x16x1",
          "grid 1x1 stream 1"}},
        {"4-vectors sit on 16-byte offsets",
         [&] {
             // The pointer and two ints fill bytes 0 to 15, so the rectangle starts at 16 without
             // a gap and the colour follows at 32. The rectangle is passed as left, top, right,
             // bottom.
             return DK::FillWithTransparentBlack(device, kDestination, 256,
                                                 kPixelFormat_GPU_BGRA_4444_32f, 16, 16,
                                                 ZL::ParamRect<CRect>(2, 3, 10, 7));
         },
         "DKFill",
         {"param 0 " + destination, "param 8 16", "param 12 1", "param 16 2,3,10,7",
          "param 32 0,0,0,0", "size 48", "block 16x16x1", "grid 1x1 stream 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The device is shared by the cases, so both records are emptied for each. Two cases in a
        // row expect DKConvertFloat, which means the kernel is looked up again at every launch.
        Script::log.clear();
        Script::functions.clear();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(Script::functions, std::vector<std::string>{c.kernel});
        EXPECT_EQ(Script::log, c.calls);
    }
}

// A successful launch of this kernel logs seven parameters, the size, the block and the grid, ten
// entries before any wait. The failing call is logged as well, so a refused size leaves 8 entries
// and a refused grid 10. Kernel lookups are recorded apart from the log, hence 0 for the first
// case. Code 2 becomes out of memory; 1, 500 and 719 become the general failure.
TEST_F(CudaDeviceTest, DriverErrorsGiveTheLibrarysStatusesAndStopTheLaunch) {
    const struct {
        const char* failing;
        DK::CUresult failure;
        std::int32_t status;
        std::size_t calls;
    } cases[] = {
        {"function", 500, kFailure, 0}, {"param", 2, kOutOfMemory, 1},
        {"param", 1, kFailure, 1},      {"size", 2, kOutOfMemory, 8},
        {"block", 1, kFailure, 9},      {"grid", 2, kOutOfMemory, 10},
        {"grid", 719, kFailure, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " answers " + std::to_string(c.failure));
        Script::log.clear();
        Script::failing = c.failing;
        Script::failure = c.failure;
        // Asks to wait, so a synchronize after a failed launch would show up as an eleventh entry.
        EXPECT_EQ(DK::PixelFormatConvert(device, kSource, 512, kPixelFormat_GPU_BGRA_4444_32f,
                                         kDestination, 128, kPixelFormat_BGRX_4444_8u, 32, 8,
                                         kRenderQuality_Low, true, nullptr),
                  c.status);
        EXPECT_EQ(Script::log.size(), c.calls) << "nothing after the failing call";
    }
}

TEST_F(CudaDeviceTest, OpenCLOnlyWorkRefusesCudaDevicesWithoutCallingTheDriver) {
    // A made-up handle will do, because the call has to be refused before anything uses it.
    const auto image = reinterpret_cast<cl_mem>(0x30000);
    EXPECT_EQ(DK::CopyBufferToImage(device, kSource, 0, 512, kPixelFormat_GPU_BGRA_4444_32f, image,
                                    32, 8, true, true),
              kFailure);
    EXPECT_FALSE(DK::CreateFrameKernel(*device, "DKConvertToBGRX8"));
    EXPECT_TRUE(Script::log.empty());
    EXPECT_TRUE(Script::functions.empty());
}

TEST_F(CudaDeviceTest, StagingBuffersAreHostMemoryOfTheTableReusedUntilPurged) {
    DK::PinnedMemoryManager& pinned = *device->GetPinnedMemoryManager();
    void* host = nullptr;
    {
        // Scoped so that the buffer is given back to the manager at the closing brace, which is
        // what lets the next request reuse it.
        DK::DeviceMemoryPtr first = pinned.Allocate(4096);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->host);
        EXPECT_EQ(first->handle, nullptr);
        std::memset(first->host, 0x5A, 4096);
        host = first->host;
        EXPECT_EQ(pinned.Map(nullptr, *first), nullptr) << "host memory has no map step";
    }
    // A smaller request is served from the returned 4096-byte block. The temporary is released at
    // the end of the statement, so the purge below finds the block unused.
    EXPECT_EQ(pinned.Allocate(3000)->host, host) << "cached, not freed";
    EXPECT_EQ(Script::hostAllocated, 1);
    EXPECT_EQ(Script::hostFreed, 0);
    // The largest possible byte count, so that every cached block is given up.
    EXPECT_TRUE(pinned.Purge(~0ull));
    EXPECT_EQ(Script::hostFreed, 1);
    EXPECT_EQ(pinned.GetLiveBufferCount(), 0u);

    // The cache is empty by now, so this request has to reach the driver and meet the scripted
    // refusal.
    Script::failing = "hostalloc";
    Script::failure = 2;
    EXPECT_FALSE(pinned.Allocate(4096));
    DK::CudaDriverTable withoutHostMemory = cudatest::ScriptedDriver();
    withoutHostMemory.cuMemHostAlloc = nullptr;
    // Without a scripted failure, the missing table entry is the sole reason left for the refusal
    // below.
    Script::failing.clear();
    DK::PinnedMemoryManager unusable(withoutHostMemory, 1 << 20);
    EXPECT_FALSE(unusable.Allocate(4096));
    EXPECT_EQ(Script::hostAllocated, 1);
}

TEST_F(CudaDeviceTest, DeviceToHostCopiesQueueOnTheContextsStream) {
    // Plain host memory stands in for device memory, and the scripted copy really moves its bytes.
    // The name hides the fixture's device, which is why the next lines go through this->device.
    const std::vector<unsigned char> device(64, 0xA7);
    std::vector<unsigned char> host(64, 0);
    DK::ComputeContext& compute = *this->device->GetComputeContext();
    EXPECT_EQ(compute.CopyCudaDeviceToHost(DK::CudaDevicePointer(device.data()), host.data(), 48),
              DK::kCudaSuccess);
    // The copy is queued, so the host bytes count as valid once the stream has been synchronized.
    EXPECT_EQ(compute.Synchronize(), 0);
    EXPECT_EQ(Script::log,
              (std::vector<std::string>{"copy 48 to host stream 1", "synchronize stream 1"}));
    EXPECT_EQ(std::vector<unsigned char>(host.begin(), host.begin() + 48),
              std::vector<unsigned char>(48, 0xA7));
    EXPECT_EQ(host[48], 0) << "no more than asked";

    Script::failing = "copy";
    Script::failure = 2;
    // The driver's own code comes back here, not the library status that a failed launch returns.
    EXPECT_EQ(compute.CopyCudaDeviceToHost(DK::CudaDevicePointer(device.data()), host.data(), 48),
              2u);
}

}  // namespace
