// Device requirements: the threshold of each check and a null device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DK/Requirements.h"
#include "support/FakeDevices.h"

namespace {

using DK::DeviceProperties;

// Holds the outcome of the five single requirement checks and of the combined one, so that a whole
// row can be compared at once. Each table row starts from a fake device's properties, usually
// changes one of them through With, and passes them to Judge, which makes the device and asks
// every check. The flags are filled by position, both in Judge and in the table, so their order
// must stay the same in all three places.
struct Verdicts {
    bool driver, capability, memory, units, count, all;
};

// Only the combined check receives allowCPU, so a CPU device can pass all five single checks and
// still be refused.
Verdicts Judge(const DeviceProperties& properties, bool allowCPU) {
    const auto device = dktest::MakeDevice(properties);
    return {DK::MeetsMinimumDriverRequirements(device),
            DK::MeetsMinimumComputeCapability(device),
            DK::MeetsMinimumMemoryRequirements(device),
            DK::MeetsMinimumComputeUnitRequirements(device),
            DK::MeetsDeviceCount(device),
            DK::MeetsAllRequirements(device, allowCPU)};
}

// The properties are taken by value, so a change stays within its own row.
DeviceProperties With(DeviceProperties p, const std::function<void(DeviceProperties&)>& change) {
    change(p);
    return p;
}

TEST(Requirements, EachCheckHasItsThreshold) {
    // Rows lie close to a limit where there is one. Memory of 512 MiB less one byte fails, index 3
    // passes the device count and index 4 does not, and CUDA driver 8.0 passes where 7.5 fails. An
    // unknown framework still passes the driver check but fails on capability.
    const struct {
        const char* name;
        DeviceProperties properties;
        bool allowCPU;
        Verdicts expected;
    } cases[] = {
        {"OpenCL GPU", dktest::OpenCLGPU(), false, {true, true, true, true, true, true}},
        {"least OpenCL CPU", dktest::OpenCLCPU(), true, {true, true, true, true, true, true}},
        {"CPU not allowed", dktest::OpenCLCPU(), false, {true, true, true, true, true, false}},
        {"OpenCL C 1.1",
         With(dktest::OpenCLGPU(), [](auto& p) { p.computeCapability = 1.1; }),
         false,
         {true, false, true, true, true, false}},
        {"no driver version",
         With(dktest::OpenCLGPU(), [](auto& p) { p.driverVersion = 0.0; }),
         false,
         {false, true, true, true, true, false}},
        {"one byte short of 512 MiB",
         With(dktest::OpenCLCPU(), [](auto& p) { p.totalMemoryBytes = (512ull << 20) - 1; }),
         true,
         {true, true, false, true, true, false}},
        {"no compute units",
         With(dktest::OpenCLGPU(), [](auto& p) { p.computeUnitCount = 0; }),
         false,
         {true, true, true, false, true, false}},
        {"fourth device", dktest::OpenCLGPU(3), false, {true, true, true, true, true, true}},
        {"fifth device", dktest::OpenCLGPU(4), false, {true, true, true, true, false, false}},
        {"no images",
         With(dktest::OpenCLGPU(), [](auto& p) { p.supportsImages = false; }),
         false,
         {true, true, true, true, true, false}},
        {"CUDA GPU without images", dktest::CUDAGPU(), false, {true, true, true, true, true, true}},
        {"CUDA driver 8.0",
         With(dktest::CUDAGPU(), [](auto& p) { p.driverVersion = 8.0; }),
         false,
         {true, true, true, true, true, true}},
        {"CUDA driver 7.5",
         With(dktest::CUDAGPU(), [](auto& p) { p.driverVersion = 7.5; }),
         false,
         {false, true, true, true, true, false}},
        {"CUDA capability 2.1",
         With(dktest::CUDAGPU(), [](auto& p) { p.computeCapability = 2.1; }),
         false,
         {true, false, true, true, true, false}},
        {"unknown framework",
         With(dktest::OpenCLGPU(), [](auto& p) { p.framework = DK::DeviceFramework(7); }),
         false,
         {true, false, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdicts v = Judge(c.properties, c.allowCPU);
        EXPECT_EQ(v.driver, c.expected.driver);
        EXPECT_EQ(v.capability, c.expected.capability);
        EXPECT_EQ(v.memory, c.expected.memory);
        EXPECT_EQ(v.units, c.expected.units);
        EXPECT_EQ(v.count, c.expected.count);
        // This is not simply the other five joined together: an OpenCL GPU without images passes
        // each of them and fails here, while a CUDA GPU without images passes.
        EXPECT_EQ(v.all, c.expected.all);
    }
}

TEST(Requirements, ANullDeviceMeetsNothing) {
    const boost::shared_ptr<DK::Device> none;
    EXPECT_FALSE(DK::MeetsMinimumDriverRequirements(none));
    EXPECT_FALSE(DK::MeetsMinimumComputeCapability(none));
    EXPECT_FALSE(DK::MeetsMinimumMemoryRequirements(none));
    EXPECT_FALSE(DK::MeetsMinimumComputeUnitRequirements(none));
    EXPECT_FALSE(DK::MeetsDeviceCount(none));
    // CPUs are allowed in this call, so the refusal can only come from the null device.
    EXPECT_FALSE(DK::MeetsAllRequirements(none, true));
}

}  // namespace
