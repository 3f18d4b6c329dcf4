// The kernel test's device frame on this machine's real device and on a
// device without a compute context.
#include "probe/DeviceProbeFrame.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/FakeDevices.h"

namespace {

using qrvmediatypes::PixelFormat;

TEST(DeviceProbeFrameTest, KernelsRunOnThisMachinesDeviceInBothFormats) {
    const auto device = devicetest::OpenCLDevice();
    ASSERT_TRUE(device) << "no OpenCL device";
    for (PixelFormat format : {qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f,
                               qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f}) {
        // Starts as a failure value, so the 0 checked below must have been written by the call.
        std::int32_t status = -1;
        auto frame = LP::CreateDeviceProbeFrame(device, format, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(frame);
        // Both kernels run one after the other on the same frame, and each must return 0.
        EXPECT_EQ(frame->RunKernelA(), 0);
        EXPECT_EQ(frame->RunKernelB(), 0);
    }
}

TEST(DeviceProbeFrameTest, ADeviceWithoutContextCannotMakeAFrame) {
    // Starts at 0, the success value, so the negative result shows that the failure was reported
    // through status.
    std::int32_t status = 0;
    // The made-up device has OpenCL properties but no compute context behind them, so the call
    // must give back an empty frame.
    EXPECT_FALSE(LP::CreateDeviceProbeFrame(dktest::MakeDevice(dktest::OpenCLGPU()),
                                            qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f, status));
    EXPECT_LT(status, 0);
}

}  // namespace
