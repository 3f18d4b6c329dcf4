// The OpenCL test frame on this machine's real device and on a device
// without a context.
#include <gtest/gtest.h>

#include <cstdint>

#include "DK/DeviceKit.h"
#include "probe/ProbeOpenCLFrame.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/FakeDevices.h"

namespace {

using qrvmediatypes::PixelFormat;

// Makes a probe frame on the first OpenCL device found, runs both its kernels in the 16f and 32f
// formats, then checks that creation on a device without a context gives no frame and a negative
// status.
TEST(OpenCLProbeFrameTest, KernelsRunOnThisMachinesDeviceInBothFormats) {
    DK::Initialize(false, true, false, false, nullptr, nullptr);
    boost::shared_ptr<DK::Device> device;
    for (int i = 0; i < DK::GetDeviceCount() && !device; ++i) {
        if (DK::GetDevice(i)->GetFramework() == DK::kDeviceFramework_OpenCL)
            device = DK::GetDevice(i);
    }
    ASSERT_TRUE(device) << "no OpenCL device";
    for (PixelFormat format : {qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f,
                               qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f}) {
        // Starts at -1, so the check for 0 passes only when the call itself writes the status.
        std::int32_t status = -1;
        auto frame = LP::CreateOpenCLProbeFrame(device, format, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->RunKernelA(), 0);
        EXPECT_EQ(frame->RunKernelB(), 0);
    }
    // The local reference goes before Terminate, so this test holds no device once the library is
    // stopped.
    device.reset();
    DK::Terminate();
}

TEST(OpenCLProbeFrameTest, ADeviceWithoutContextCannotMakeAFrame) {
    std::int32_t status = 0;
    EXPECT_FALSE(LP::CreateOpenCLProbeFrame(dktest::MakeDevice(dktest::OpenCLGPU()),
                                            qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f, status));
    EXPECT_LT(status, 0);
}

}  // namespace
