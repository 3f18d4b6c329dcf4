// Starting and stopping the device library, with devices from a fake
// provider.
#include <gtest/gtest.h>

#include "DK/DeviceKit.h"
#include "support/FakeDevices.h"

namespace {

using dktest::MakeDevice;

// Runs the device library's start and stop calls against a provider whose device list each test
// chooses, so the devices found and the number of lookups are known exactly. The list has to be in
// place before DK::Initialize, because that is when devices are looked up. Starts are counted: the
// first one does the lookup, later ones only raise the count, and the stop that brings it back to
// zero drops the devices. The other tests check which devices a start keeps, which one is primary
// and how a device holds its executor.
TEST(DeviceKit, FirstStartFindsTheDevicesAndOnlyTheLastStopDropsThem) {
    const auto gpu = MakeDevice(dktest::OpenCLGPU());
    dktest::ScopedDeviceProvider scope({gpu});

    EXPECT_EQ(DK::GetDeviceCount(), 0);
    DK::Initialize(false, true, false, true, nullptr, nullptr);
    // This start also asks for CUDA, but the library is already running, so the provider is not
    // called again and its last selection is still that of the first start.
    DK::Initialize(true, true, true, false, nullptr, nullptr);
    EXPECT_EQ(scope.Provider().Calls(), 1);
    EXPECT_FALSE(scope.Provider().LastSelection().cuda);
    EXPECT_TRUE(scope.Provider().LastSelection().opencl);
    EXPECT_EQ(DK::GetStartCount(), 2);
    ASSERT_EQ(DK::GetDeviceCount(), 1);
    EXPECT_EQ(DK::GetDevice(0), gpu);

    DK::Terminate();
    EXPECT_EQ(DK::GetDeviceCount(), 1);
    // This reference is taken before the last stop, so the name can still be read after the
    // library has dropped its own.
    const auto held = DK::GetDevice(0);
    DK::Terminate();
    EXPECT_EQ(DK::GetStartCount(), 0);
    EXPECT_EQ(DK::GetDeviceCount(), 0);
    EXPECT_FALSE(DK::GetDevice(0));
    EXPECT_EQ(held->GetName(), "Test OpenCL GPU");  // a held device outlives the stop

    // A stop without a start leaves the count at 0. If it went to -1, the next start would not
    // count as the first and would look for nothing.
    DK::Terminate();
    EXPECT_EQ(DK::GetStartCount(), 0);

    DK::Initialize(false, true, false, true, nullptr, nullptr);
    EXPECT_EQ(scope.Provider().Calls(), 2);
    EXPECT_EQ(DK::GetDeviceCount(), 1);
}

TEST(DeviceKit, KeepsOnlyTheFrameworksAskedFor) {
    const auto cuda = MakeDevice(dktest::CUDAGPU());
    const auto opencl = MakeDevice(dktest::OpenCLGPU());
    // The null entry must be dropped: asking for both frameworks below gives two devices, not
    // three.
    dktest::ScopedDeviceProvider scope({cuda, opencl, nullptr});

    DK::Initialize(false, true, false, true, nullptr, nullptr);
    ASSERT_EQ(DK::GetDeviceCount(), 1);
    EXPECT_EQ(DK::GetDevice(0), opencl);
    DK::Terminate();

    DK::Initialize(true, true, false, true, nullptr, nullptr);
    ASSERT_EQ(DK::GetDeviceCount(), 2);
    EXPECT_EQ(DK::GetDevice(0), cuda);
    EXPECT_EQ(DK::GetDevice(1), opencl);
    EXPECT_FALSE(DK::GetDevice(-1));
    EXPECT_FALSE(DK::GetDevice(2));
    DK::Terminate();

    DK::Initialize(false, false, false, true, nullptr, nullptr);
    EXPECT_EQ(DK::GetDeviceCount(), 0);
    EXPECT_EQ(scope.Provider().Calls(), 2);  // nothing asked for, nothing looked for
}

TEST(DeviceKit, PrimaryDeviceIsTheFirstUsableGPUThenTheFirstUsableCPU) {
    // Each device placed before the expected GPU loses for its own reason: the first is not
    // initialised, the second has 1 MiB of memory, and the third is usable but is a CPU.
    auto uninitialised = dktest::OpenCLGPU(0);
    uninitialised.isInitialized = false;
    auto tooSmall = dktest::OpenCLGPU(1);
    tooSmall.totalMemoryBytes = 1 << 20;
    const auto cpu = MakeDevice(dktest::OpenCLCPU(2));
    const auto gpu = MakeDevice(dktest::OpenCLGPU(3));
    const auto cuda = MakeDevice(dktest::CUDAGPU(0));
    dktest::ScopedDeviceProvider scope(
        {MakeDevice(uninitialised), MakeDevice(tooSmall), cpu, gpu, cuda});
    DK::Initialize(true, true, true, true, nullptr, nullptr);

    EXPECT_EQ(DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL), gpu);
    EXPECT_EQ(DK::GetPrimaryDevice(DK::kDeviceFramework_CUDA), cuda);
    EXPECT_FALSE(DK::GetPrimaryDevice(DK::kDeviceFramework_Metal));
    EXPECT_FALSE(DK::GetPrimaryDevice(9));
}

TEST(DeviceKit, PrimaryDeviceFallsBackToACPUDevice) {
    const auto cpu = MakeDevice(dktest::OpenCLCPU());
    dktest::ScopedDeviceProvider scope({cpu});
    DK::Initialize(false, true, false, true, nullptr, nullptr);
    EXPECT_EQ(DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL), cpu);
}

TEST(DeviceKit, DeviceKeepsTheExecutorItWasGiven) {
    const auto device = MakeDevice(dktest::OpenCLGPU());
    EXPECT_FALSE(device->GetExecutor());
    const auto executor =
        qrvcore::threads::CreateAsyncThreadedExecutor("DK test", 1, 5, {}, {}, {});
    device->SetExecutor(executor);
    EXPECT_EQ(device->GetExecutor(), executor);
    device->SetExecutor(nullptr);
    EXPECT_FALSE(device->GetExecutor());
}

}  // namespace
