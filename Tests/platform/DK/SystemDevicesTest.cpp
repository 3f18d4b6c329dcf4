// The devices of this machine: the OpenCL CPU device of the ICD loader's
// platform, and no CUDA device.
#include <gtest/gtest.h>

#include "DK/DeviceKit.h"
#include "DK/Requirements.h"

namespace {

using qrvcore::utility::ImmutableString;

// Starts the library on the machine's real drivers and checks what it finds, so the results depend
// on what is installed. The tests expect an OpenCL CPU device and no CUDA device. The start count
// belongs to the process and outlives a test, which is why the fixture brings it back to zero
// after each one.
class SystemDevices : public testing::Test {
protected:
    // This also runs when a failed ASSERT has left the test early, before any stop of its own.
    void TearDown() override {
        while (DK::GetStartCount() > 0) DK::Terminate();
    }
};

// Gives an empty pointer when there is no such device, so the caller has to check before using it.
boost::shared_ptr<DK::Device> FirstOpenCLCPUDevice() {
    for (int i = 0; i < DK::GetDeviceCount(); ++i) {
        const auto device = DK::GetDevice(i);
        if (device->GetFramework() == DK::kDeviceFramework_OpenCL && device->IsCPU()) return device;
    }
    return {};
}

TEST_F(SystemDevices, FindsTheOpenCLCPUDeviceWithSensibleProperties) {
    DK::Initialize(false, true, false, true, nullptr, nullptr);
    const auto device = FirstOpenCLCPUDevice();
    ASSERT_TRUE(device) << "no OpenCL CPU device (is pocl-opencl-icd installed?)";

    EXPECT_FALSE(device->GetName().empty());
    EXPECT_TRUE(device->IsInitialized());
    EXPECT_NE(device->GetContextHandle(), nullptr);
    EXPECT_GE(device->GetComputeCapability(), 1.2);
    EXPECT_GT(device->GetDriverVersion(), 0.0);
    EXPECT_GE(device->GetTotalMemoryBytes(), 512ull << 20);
    EXPECT_GE(device->GetInstructionWidth(), 1);
    EXPECT_GE(device->GetComputeUnitCount(), 1);
    EXPECT_TRUE(device->SupportsImages());
    EXPECT_GE(device->GetMaxImageWidth(), 8192);
    EXPECT_GE(device->GetMaxImageHeight(), 8192);
    EXPECT_TRUE(device->IsIntegrated());
    EXPECT_NE(device->GetVendor(), DK::kDeviceVendor_Unknown);
    // The index counts within one framework, so other frameworks' devices do not shift it.
    EXPECT_EQ(device->GetIndexInFramework(), 0);

    const DK::ExtensionSet& extensions = device->GetOpenCLExtensions();
    EXPECT_FALSE(extensions.empty());
    // The flag has to agree with the extension list, whichever way this driver answers.
    EXPECT_EQ(device->SupportsOpenGLSharing(),
              extensions.count(ImmutableString::CreateStatic(u"cl_khr_gl_sharing")) == 1);
    for (const ImmutableString& name : extensions) {
        EXPECT_EQ(name.ToString().rfind(u"cl_", 0), 0u);
        EXPECT_EQ(name.ToString().find(u' '), std::u16string::npos);
    }

    EXPECT_TRUE(DK::MeetsAllRequirements(device, true));
    // The same device passes one line above, so being a CPU is the only reason for this refusal.
    EXPECT_FALSE(DK::MeetsAllRequirements(device, false));
    // This holds while no usable OpenCL GPU is present, since a GPU would be preferred.
    EXPECT_EQ(DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL), device);
    EXPECT_FALSE(DK::GetPrimaryDevice(DK::kDeviceFramework_CUDA));
}

TEST_F(SystemDevices, FindsNothingWhenNoFrameworkOrOnlyCUDAIsAskedFor) {
    DK::Initialize(false, false, false, true, nullptr, nullptr);
    EXPECT_EQ(DK::GetDeviceCount(), 0);
    DK::Terminate();

    DK::Initialize(true, false, false, true, nullptr, nullptr);
    EXPECT_EQ(DK::GetDeviceCount(), 0);
    EXPECT_FALSE(DK::GetPrimaryDevice(DK::kDeviceFramework_CUDA));
}

TEST_F(SystemDevices, TheLastStopDropsTheDevicesAndTheNextStartFindsThemAgain) {
    DK::Initialize(false, true, false, true, nullptr, nullptr);
    // The number depends on the machine, so the second start is compared with the first and not
    // with a constant.
    const int found = DK::GetDeviceCount();
    ASSERT_GE(found, 1);
    DK::Terminate();
    EXPECT_EQ(DK::GetDeviceCount(), 0);

    DK::Initialize(false, true, false, false, nullptr, nullptr);
    EXPECT_EQ(DK::GetDeviceCount(), found);
    EXPECT_TRUE(DK::GetDevice(0)->IsInitialized());
}

}  // namespace
