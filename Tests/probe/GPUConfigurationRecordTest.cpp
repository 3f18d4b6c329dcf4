// The GPU configuration usage record: mask bits, devices and the closing result record.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "DK/DeviceKit.h"
#include "DK/DeviceProvider.h"
#include "probe/CapabilityMask.h"
#include "probe/GPUConfigurationRecord.h"
#include "support/CapturingUsageLogger.h"

namespace LP {
namespace {

using Values = qrvcore::config::UsageRecord::Values;

// Remembers how many records had completed when each value was logged.
class OrderNotingLogger : public lptest::CapturingUsageLogger {
public:
    void LogValue(const std::string& category, const std::string& name, const std::string& value,
                  const std::string& extra) override {
        // Taken before the value is passed on. Entry i here belongs to value i in Values(), which
        // lets a test prove that a value was logged ahead of the records.
        recordsBeforeValue.push_back(Records().size());
        CapturingUsageLogger::LogValue(category, name, value, extra);
    }

    std::vector<std::size_t> recordsBeforeValue;
};

// Ignores the framework selection, so the listed devices appear whatever DK::Initialize was asked
// for. The returned vector is a copy, but its pointers share the same devices.
class ListedDevices : public DK::DeviceProvider {
public:
    explicit ListedDevices(std::vector<boost::shared_ptr<DK::Device>> devices)
        : mDevices(std::move(devices)) {}
    std::vector<boost::shared_ptr<DK::Device>> FindDevices(const DK::FrameworkSelection&) override {
        return mDevices;
    }

private:
    std::vector<boost::shared_ptr<DK::Device>> mDevices;
};

// Sets just the properties the record writes; the others keep the defaults of DeviceProperties.
boost::shared_ptr<DK::Device> MakeDevice(DK::DeviceFramework framework, DK::DeviceVendor vendor,
                                         const char* name, std::uint64_t memory, bool cpu,
                                         bool integrated, double capability, std::int32_t width) {
    DK::DeviceProperties properties;
    properties.framework = framework;
    properties.vendor = vendor;
    properties.name = name;
    properties.totalMemoryBytes = memory;
    properties.isCPU = cpu;
    properties.isIntegrated = integrated;
    properties.computeCapability = capability;
    properties.instructionWidth = width;
    return boost::make_shared<DK::Device>(properties);
}

// Expected values of the closing record. The first is the text TRUE or FALSE; the others are the
// mask bit's own weight in decimal, or "0" when it is clear, so a present Metal bit is "64" and
// not "1".
Values ResultValues(const char* totalFailure, const char* cpu, const char* s444, const char* s422,
                    const char* s420, const char* cuda, const char* opencl, const char* metal) {
    return {{"total_failure", totalFailure}, {"cpu_only", cpu},     {"shaders_444", s444},
            {"shaders_422", s422},           {"shaders_420", s420}, {"has_cuda", cuda},
            {"has_opencl", opencl},          {"has_metal", metal}};
}

class GPUConfigurationRecordTest : public ::testing::Test {
protected:
    void SetUp() override { qrvcore::config::UsageLogger::Install(mLogger); }

    // Some tests never start the devices, so the loop ends them as often as they were started,
    // possibly not at all. The provider is removed last, so the next test begins with neither
    // running devices nor a listed set.
    void TearDown() override {
        qrvcore::config::UsageLogger::Uninstall();
        while (DK::GetStartCount() > 0) DK::Terminate();
        DK::SetDeviceProvider(nullptr);
    }

    // The provider goes in before DK::Initialize so that the start finds these devices.
    static void StartDevices(std::vector<boost::shared_ptr<DK::Device>> devices) {
        DK::SetDeviceProvider(boost::make_shared<ListedDevices>(std::move(devices)));
        DK::Initialize(true, true, true, true, nullptr, nullptr);
    }

    // The two devices differ in every field that is written, so a swapped or constant field would
    // be noticed. Both memory sizes exceed 32 bits (8589934592 is 2 to the power 33), and the
    // second width is negative to check that the sign survives.
    static std::vector<boost::shared_ptr<DK::Device>> TwoDevices() {
        return {MakeDevice(DK::kDeviceFramework_CUDA, DK::kDeviceVendor_NVIDIA, "Fake GeForce",
                           8589934592ull, false, false, 5.2, 1),
                MakeDevice(DK::kDeviceFramework_OpenCL, DK::kDeviceVendor_Intel, "Fake CPU",
                           17179869184ull, true, true, 3.0, -2)};
    }

    // Each test runs on a new fixture object, so it begins with an empty logger.
    boost::shared_ptr<OrderNotingLogger> mLogger = boost::make_shared<OrderNotingLogger>();
};

TEST_F(GPUConfigurationRecordTest, TotalFailureWritesOnlyTheResultRecord) {
    // Devices are started on purpose: the missing device records and count must come from mask 0,
    // not from having nothing to list.
    StartDevices(TwoDevices());
    WriteGPUConfigurationRecord(0);
    const auto records = mLogger->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].category, "GPUConfiguration");
    EXPECT_EQ(records[0].name, "card_probe_results");
    EXPECT_EQ(records[0].values, ResultValues("TRUE", "0", "0", "0", "0", "0", "0", "0"));
    EXPECT_TRUE(mLogger->Values().empty());
}

TEST_F(GPUConfigurationRecordTest, EachMaskBitIsLoggedAsItsOwnValue) {
    struct Case {
        std::uint32_t mask;
        Values values;
    };
    // The first mask is 1 + 16 + 32 = 49, and each part is written under its own name. The last
    // holds 2 + 4 + 8 + 16 + 32 + 64 = 126, leaving cpu_only at "0". None of the three is a total
    // failure, since one set bit is enough for FALSE.
    const std::vector<Case> cases = {
        {kCapabilityCpuOnly | kCapabilityHasCuda | kCapabilityHasOpenCL,
         ResultValues("FALSE", "1", "0", "0", "0", "16", "32", "0")},
        {kCapabilityHasMetal, ResultValues("FALSE", "0", "0", "0", "0", "0", "0", "64")},
        {kProbeRequestEverything, ResultValues("FALSE", "0", "2", "4", "8", "16", "32", "64")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // A separate logger for each case keeps the records of earlier cases out of the counts
        // below.
        lptest::ScopedCapturingUsageLogger logger;
        WriteGPUConfigurationRecord(c.mask);
        const auto results = logger->RecordsOf("GPUConfiguration");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].values, c.values);
        // No devices are started in this test, yet the device count is still logged, as "0".
        ASSERT_EQ(logger->Values().size(), 1u);
        EXPECT_EQ(logger->Values()[0].value, "0");
    }
}

TEST_F(GPUConfigurationRecordTest, DevicesFollowTheCountAndTheResultRecordComesLast) {
    StartDevices(TwoDevices());
    WriteGPUConfigurationRecord(kCapabilityHasMetal);

    const auto values = mLogger->Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].category, "GPUConfiguration");
    EXPECT_EQ(values[0].name, "NumCUDADevices");
    // The count covers devices of every framework: one of the two here is CUDA and the other
    // OpenCL.
    EXPECT_EQ(values[0].value, "2");
    EXPECT_EQ(values[0].extra, "");
    // One entry of 0 means that the count was logged before any record had completed.
    EXPECT_EQ(mLogger->recordsBeforeValue, std::vector<std::size_t>{0});

    const auto records = mLogger->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "gpu_device");
    EXPECT_EQ(records[1].name, "gpu_device");
    EXPECT_EQ(records[2].name, "card_probe_results");
    // The capability is written with 17 significant digits, so 5.2, which a double cannot hold
    // exactly, becomes 5.2000000000000002. Memory is the full byte count, not megabytes.
    EXPECT_EQ(records[0].values, (Values{{"name", "Fake GeForce"},
                                         {"totalmemorybytes", "8589934592"},
                                         {"framework", "CUDA"},
                                         {"vendor", "NVIDIA"},
                                         {"type", "GPU"},
                                         {"integrated", "FALSE"},
                                         {"computecapability", "5.2000000000000002"},
                                         {"instructionwidth", "1"}}));
    // Whole capabilities lose their decimals, so 3.0 is written as "3".
    EXPECT_EQ(records[1].values, (Values{{"name", "Fake CPU"},
                                         {"totalmemorybytes", "17179869184"},
                                         {"framework", "OpenCL"},
                                         {"vendor", "Intel"},
                                         {"type", "CPU"},
                                         {"integrated", "TRUE"},
                                         {"computecapability", "3"},
                                         {"instructionwidth", "-2"}}));
}

TEST_F(GPUConfigurationRecordTest, TableNamesCoverEveryValue) {
    // Covers the framework and vendor names the other tests do not reach. The vendor value 9 has
    // no name in the table and must be written like the explicit unknown vendor.
    StartDevices(
        {MakeDevice(DK::kDeviceFramework_Metal, DK::kDeviceVendor_Apple, "a", 0, false, false, 1.2,
                    4),
         MakeDevice(DK::kDeviceFramework_OpenCL, DK::kDeviceVendor_AMD, "b", 0, false, false, 0, 4),
         MakeDevice(DK::kDeviceFramework_OpenCL, DK::kDeviceVendor_Unknown, "c", 0, false, false, 0,
                    4),
         MakeDevice(DK::kDeviceFramework_OpenCL, static_cast<DK::DeviceVendor>(9), "d", 0, false,
                    false, 0, 4)});
    // A mask other than 0 is needed for the devices to be written at all; 32 is the OpenCL bit.
    WriteGPUConfigurationRecord(32);
    const auto devices = mLogger->Records();
    // Four devices plus the closing result record.
    ASSERT_EQ(devices.size(), 5u);
    EXPECT_EQ(devices[0].Value("framework"), "Metal");
    EXPECT_EQ(devices[0].Value("vendor"), "Apple");
    // At 17 significant digits 1.2 rounds back to a plain "1.2", unlike 5.2 above.
    EXPECT_EQ(devices[0].Value("computecapability"), "1.2");
    EXPECT_EQ(devices[1].Value("vendor"), "AMD");
    EXPECT_EQ(devices[2].Value("vendor"), "Unknown");
    EXPECT_EQ(devices[3].Value("vendor"), "Unknown");
}

}  // namespace
}  // namespace LP
