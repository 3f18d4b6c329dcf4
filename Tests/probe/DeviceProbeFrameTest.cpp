// The kernel test's device frame on this machine's real device and on a
// device without a compute context.
#include "probe/DeviceProbeFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "DK/FrameKernelSource.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/FakeDevices.h"

namespace {

using qrvmediatypes::PixelFormat;

// This machine's device under a device object of its own that records the
// names of the programs asked of it, in order.
class ProgramRecordingDevice : public DK::Device {
public:
    explicit ProgramRecordingDevice(boost::shared_ptr<DK::Device> real)
        : DK::Device(real->GetProperties()), mReal(std::move(real)) {}

    void* GetContextHandle() const override { return mReal->GetContextHandle(); }
    void* FindModule(const std::string& name) override {
        asked.push_back(name);
        return mReal->FindModule(name);
    }
    DK::MemoryManager* GetMemoryManager() override { return mReal->GetMemoryManager(); }
    DK::ComputeContext* GetComputeContext() override { return mReal->GetComputeContext(); }

    std::vector<std::string> asked;

private:
    boost::shared_ptr<DK::Device> mReal;
};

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

// The probe's kernels build the whole frame kernels' program, so that the
// compiler's cache holds it for the first frame work of the host process.
TEST(DeviceProbeFrameTest, TheKernelsBuildTheProgramOfAllFrameKernels) {
    const auto real = devicetest::OpenCLDevice();
    ASSERT_TRUE(real) << "no OpenCL device";
    const auto device = boost::make_shared<ProgramRecordingDevice>(real);
    std::int32_t status = -1;
    auto frame =
        LP::CreateDeviceProbeFrame(device, qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f, status);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->RunKernelA(), 0);
    EXPECT_EQ(frame->RunKernelB(), 0);
    EXPECT_THAT(device->asked, testing::Not(testing::IsEmpty()));
    EXPECT_THAT(device->asked, testing::Each(std::string(DK::kFrameKernelsModuleName)));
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
