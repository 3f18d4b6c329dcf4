// The checkerboard kernel on a CUDA device against a scripted driver
// table: the kernel's parameters at their aligned offsets, its block and
// grid on the device's stream, and the results of failing launches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DK/DevicePixelFormats.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceCheckerboard.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/FakeDevices.h"
#include "support/ScriptedCudaDriver.h"

namespace {

using namespace qrvmediatypes;
using cudatest::Script;

// The codes have their top bit set and do not fit in a signed 32-bit integer, so the cast gives
// the negative result with the same bits.
constexpr std::int32_t kFailure = static_cast<std::int32_t>(0xA00F0001u);
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0xA00F0006u);

class CudaCheckerboardTest : public testing::Test {
protected:
    // A skip here leaves the test body out but still runs TearDown, which therefore has to cope
    // with an empty device.
    void SetUp() override {
        const auto real = devicetest::OpenCLDevice();
        if (!real) GTEST_SKIP() << "no OpenCL device";
        Script::Reset();
        LP::SetDisplayCudaDriver(&cuda);
        device = boost::make_shared<dktest::FakeCudaDevice>(dktest::CUDAGPU(), cuda,
                                                            real->GetMemoryManager());
        // Whatever the setup logged is dropped, so that the log starts with the test's own calls.
        Script::log.clear();
    }
    void TearDown() override {
        // The device goes first, while the driver table it was built on is still installed for the
        // display.
        device.reset();
        LP::SetDisplayCudaDriver(nullptr);
        Script::Reset();
    }

    // SetUp hands this table out by address, so it has to stay in place until TearDown withdraws
    // it. Declared before device, it is also destroyed after it.
    const DK::CudaDriverTable cuda = cudatest::ScriptedDriver();
    boost::shared_ptr<DK::Device> device;
};

TEST_F(CudaCheckerboardTest, TheKernelGetsItsParametersBlockAndGridOnTheDevicesStream) {
    // The rectangle starts away from the origin, which tells its size from its right and bottom
    // edges: the kernel must get 44 - 4 = 40 and 22 - 2 = 20, not 44 and 22.
    const ZL::ParamRect<CRect> rect(4, 2, 44, 22);
    const struct {
        const char* what;
        RenderQuality quality;
        PixelFormat format;
        const char* formatArgument;
    } cases[] = {
        {"half floats below high quality", kRenderQuality_Low, kPixelFormat_GPU_BGRA_4444_16f, "0"},
        {"single floats at high quality", kRenderQuality_High, kPixelFormat_GPU_BGRA_4444_32f, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script::log.clear();
        ZL::InterfaceRef<FK::IVideoFrame> grid;
        ASSERT_EQ(LP::MakeCheckerboardFrame(device, rect, 8, c.quality, grid), 0);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->GetBounds(), rect);
        EXPECT_EQ(grid->GetPixelFormat(), c.format);
        const std::string pixels = std::to_string(reinterpret_cast<std::uintptr_t>(
            ZL::InterfaceRef<FK::IGPUPixelBuffer>(grid)->GetDevicePointer()));
        // The kernel counts its pitch in pixels, while the frame's layout gives bytes.
        const std::int32_t pitch = ZL::InterfaceRef<FK::IPixelBufferLayout>(grid)->GetRowBytes() /
                                   DK::GetDevicePixelBytes(c.format);
        // The pointer takes bytes 0 to 7 and five 4-byte integers follow at 8 to 24, which makes
        // 28 bytes. With blocks of 16x16, 40x20 pixels need 3x2 blocks, since partly filled blocks
        // count as whole ones.
        const std::vector<std::string> calls = {"param 0 " + pixels,
                                                "param 8 " + std::to_string(pitch),
                                                std::string("param 12 ") + c.formatArgument,
                                                "param 16 40",
                                                "param 20 20",
                                                "param 24 8",
                                                "size 28",
                                                "block 16x16x1",
                                                "grid 3x2 stream 1"};
        EXPECT_EQ(Script::log, calls);
    }
    // The list is not cleared between the rows, so a second lookup for the second quality would
    // show as a second entry.
    EXPECT_EQ(Script::functions, std::vector<std::string>{"TransparencyGridKernel"})
        << "looked up once for the device and module generation";
}

TEST_F(CudaCheckerboardTest, AFailingLaunchGivesItsResultAndNoFrame) {
    // Driver result 2 becomes the out-of-memory code whether a parameter or the launch itself
    // returns it, while 1 and 700 both become the general failure.
    const struct {
        const char* failing;
        DK::CUresult failure;
        std::int32_t result;
    } cases[] = {
        {"param", 2, kOutOfMemory}, {"param", 1, kFailure},  {"block", 1, kFailure},
        {"grid", 2, kOutOfMemory},  {"grid", 700, kFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " answers " + std::to_string(c.failure));
        // Both values are overwritten by the next row, and TearDown resets the script after the
        // last one.
        Script::failing = c.failing;
        Script::failure = c.failure;
        ZL::InterfaceRef<FK::IVideoFrame> grid;
        EXPECT_EQ(LP::MakeCheckerboardFrame(device, {0, 0, 16, 16}, 8, kRenderQuality_Low, grid),
                  c.result);
        EXPECT_FALSE(grid);
    }
}

}  // namespace
