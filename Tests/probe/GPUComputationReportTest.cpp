// The compute section with scripted devices and test frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DK/DeviceKit.h"
#include "probe/CardProbeMain.h"
#include "probe/GPUComputationReport.h"
#include "programs/CapabilityBits.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/FakeDevices.h"
#include "support/Faults.h"

namespace {

using qrvmediatypes::PixelFormat;

constexpr std::uint32_t kCuda = LP::kCapabilityHasCuda;
constexpr std::uint32_t kOpenCL = LP::kCapabilityHasOpenCL;
constexpr std::uint32_t kMetal = LP::kCapabilityHasMetal;
// The three bits are 16, 32 and 64, together 112; clearing OpenCL, for example, leaves 80.
constexpr std::uint32_t kEveryFramework = kCuda | kOpenCL | kMetal;

// A test frame whose kernels answer scripted statuses.
struct ScriptedFrame : LP::IProbeFrame {
    std::int32_t a;
    std::int32_t b;
    ScriptedFrame(std::int32_t kernelA, std::int32_t kernelB) : a(kernelA), b(kernelB) {}
    std::int32_t RunKernelA() override { return a; }
    std::int32_t RunKernelB() override { return b; }
};

// Negative statuses mean failure, zero means success.
constexpr std::int32_t kFailure = -1;

// The defaults describe a device that passes: allocation and both kernels answer 0.
struct FrameScript {
    std::int32_t allocation = 0;
    std::int32_t kernelA = 0;
    std::int32_t kernelB = 0;
};

// Installs a factory answering per device name; records what was asked.
class ScriptedFactory {
public:
    // The factory captures this, so the object must stay in place for as long as it is installed;
    // the destructor takes the factory out again.
    ScriptedFactory() {
        LP::SetProbeFrameFactory([this](const boost::shared_ptr<DK::Device>& device,
                                        PixelFormat format,
                                        std::int32_t& status) -> std::unique_ptr<LP::IProbeFrame> {
            // Noted before the script is applied, so refused allocations count as requests too.
            // Whether the device is held is read here, at the moment the frame is made, since the
            // report gives the device back later.
            requests.push_back({device->GetName(), format, device->HoldsExclusiveAccess()});
            // A device name without a script gets the passing default, and looking it up this way
            // adds no entry to the map.
            const FrameScript script =
                scripts.count(device->GetName()) ? scripts[device->GetName()] : FrameScript{};
            status = script.allocation;
            if (status < 0) return nullptr;
            return std::make_unique<ScriptedFrame>(script.kernelA, script.kernelB);
        });
    }
    ~ScriptedFactory() { LP::SetProbeFrameFactory(nullptr); }

    struct Request {
        std::string device;
        PixelFormat format;
        bool heldAccess;
    };
    // Keyed by device name: two devices with the same name would share one script, which is why
    // tests with several devices rename them.
    std::map<std::string, FrameScript> scripts;
    std::vector<Request> requests;
};

DK::DeviceProperties Named(DK::DeviceProperties properties, const std::string& name) {
    properties.name = name;
    return properties;
}

struct Section {
    std::string text;
    std::uint32_t mask;
};

// Runs the whole section on the given devices and returns its text with the mask it leaves. The
// mask is a parameter by value, so the report changes this copy and the caller compares the
// returned one with what it passed in.
Section Report(const std::vector<boost::shared_ptr<DK::Device>>& devices, std::uint32_t mask) {
    // The provider must be in place before DK::Initialize, which is where the devices are picked
    // up, and stays until the report is done.
    dktest::ScopedDeviceProvider provider(devices);
    DK::Initialize(true, true, true, false, nullptr, nullptr);
    std::ostringstream out;
    LP::ReportGPUComputation(out, mask);
    return {out.str(), mask};
}

TEST(GPUComputationReportTest, NoDeviceWritesOnlyTheHeaderAndTheNotice) {
    const Section section = Report({}, kCuda | kOpenCL);
    EXPECT_EQ(section.text,
              "\n\n--- GPU Computation Info ---\n"
              "Did not find any devices that support GPU computation.\n");
    // Without devices the mask comes back untouched, and the missing Metal bit is not mentioned in
    // the text either.
    EXPECT_EQ(section.mask, kCuda | kOpenCL);
}

TEST(GPUComputationReportTest, DevicesAreListedWithTheirProperties) {
    ScriptedFactory factory;
    DK::DeviceProperties cpu = Named(dktest::OpenCLCPU(), "Shared CPU");
    cpu.vendor = DK::kDeviceVendor_AMD;
    // Vendor and platform vendor differ here, which brings out the "(Intel platform)" suffix; the
    // CUDA card's line has none.
    cpu.platformVendor = DK::kDeviceVendor_Intel;
    cpu.driverVersion = 3.1;
    // The extra 12345 bytes check that memory is printed in whole megabytes with the remainder
    // dropped: 2048MB.
    cpu.totalMemoryBytes = (2048ull << 20) + 12345;
    // 48 is CUDA plus OpenCL. Metal is missing from it, hence the line "Metal test failed" in the
    // expected text.
    const Section section = Report(
        {dktest::MakeDevice(Named(dktest::CUDAGPU(), "Card A")), dktest::MakeDevice(cpu)}, 48);
    EXPECT_EQ(section.text,
              "\n\n--- GPU Computation Info ---\n"
              "Metal test failed\n"
              "Found 2 devices supporting GPU computation.\n"
              "CUDA Device 0 - \n"
              "   Name: Card A\n"
              "   Vendor: NVIDIA\n"
              "   Capability: 8.6\n"
              "   Driver: 12.2\n"
              "   Total Video Memory: 12288MB\n"
              "OpenCL Device 1 - \n"
              "   Name: Shared CPU\n"
              "   Type: CPU\n"
              "   Vendor: AMD (Intel platform)\n"
              "   Capability: 1.2\n"
              "   Driver: 3.1\n"
              "   Total Video Memory: 2048MB\n");
    EXPECT_EQ(section.mask, kCuda | kOpenCL);
    ASSERT_EQ(factory.requests.size(), 2u);
    // Both devices were held exclusively when their frames were made, so a test does not share its
    // device with other work.
    EXPECT_TRUE(factory.requests[0].heldAccess && factory.requests[1].heldAccess);
}

// The frameworks are looked at in the order CUDA, OpenCL, Metal, and the report stops at the first
// missing bit: mask 0 lacks all three, yet CUDA alone is named.
TEST(GPUComputationReportTest, FirstFrameworkLeftOutIsNamed) {
    const struct {
        std::uint32_t mask;
        const char* line;
    } cases[] = {{0, "CUDA test failed\n"},
                 {kOpenCL | kMetal, "CUDA test failed\n"},
                 {kCuda | kMetal, "OpenCL test failed\n"},
                 {kCuda | kOpenCL, "Metal test failed\n"},
                 {kEveryFramework, ""}};
    for (const auto& c : cases) {
        ScriptedFactory factory;
        const Section section = Report({dktest::MakeDevice(dktest::OpenCLGPU())}, c.mask);
        // Cuts the text off before the device list, so the comparison covers the header and the
        // framework line. With the full mask nothing may stand between the two.
        EXPECT_EQ(section.text.substr(0, section.text.find("Found ")),
                  std::string("\n\n--- GPU Computation Info ---\n") + c.line)
            << c.mask;
    }
}

TEST(GPUComputationReportTest, FirstMissedRequirementIsReportedAndSkipsTheTest) {
    struct Case {
        const char* reason;
        // A plain function pointer is enough because the lambdas capture nothing; each changes a
        // device that would otherwise qualify.
        void (*spoil)(DK::DeviceProperties&);
    };
    const Case cases[] = {
        {"   * Not chosen because of old driver.\n",
         [](DK::DeviceProperties& p) {
             p.driverVersion = 0;
         }},
        {"   * Not chosen because of unsupported device capability.\n",
         [](DK::DeviceProperties& p) {
             p.computeCapability = 1.1;
             // Memory is spoiled as well, so two requirements are missed. Naming the capability
             // alone shows that it is checked before the memory.
             p.totalMemoryBytes = 0;
         }},
        {"   * Not chosen because of insufficient video memory.\n",
         [](DK::DeviceProperties& p) {
             // 100 MB, which is below the required amount.
             p.totalMemoryBytes = 100 << 20;
         }},
        {"   * Not chosen because of insufficient compute unit count.\n",
         [](DK::DeviceProperties& p) {
             p.computeUnitCount = 0;
         }},
        {"   * Not chosen because it exceeds the maximum device count.\n",
         [](DK::DeviceProperties& p) {
             p.indexInFramework = 4;
         }},
        {"   * Not chosen for other reason?\n",
         [](DK::DeviceProperties& p) {
             // Missing image support has no message of its own and ends in the catch-all line.
             p.supportsImages = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ScriptedFactory factory;
        // A trap: if the test ran in spite of the missed requirement, the allocation would fail
        // and the OpenCL bit would be cleared. The unchanged mask below shows that it did not run.
        factory.scripts["Test OpenCL GPU"] = {kFailure, 0, 0};
        DK::DeviceProperties properties = dktest::OpenCLGPU();
        c.spoil(properties);
        const Section section = Report({dktest::MakeDevice(properties)}, kEveryFramework);
        const std::string& reasons = section.text;
        // The memory line ends the device's properties, so what follows "MB\n" (three characters)
        // is the verdict. Comparing the whole rest also catches a second reason.
        EXPECT_EQ(reasons.substr(reasons.find("MB\n") + 3), c.reason)
            << "only the first missed requirement";
        EXPECT_TRUE(factory.requests.empty());
        // A device that is not chosen does not count as a failed test, so its framework bit stays.
        EXPECT_EQ(section.mask, kEveryFramework);
    }
}

TEST(GPUComputationReportTest, FailedKernelTestsClearTheirFrameworkBit) {
    const struct {
        const char* name;
        DK::DeviceProperties device;
        FrameScript script;
        std::vector<const char*> lines;
        // The mask left over from 112: an OpenCL failure leaves 80, a CUDA failure 96 and a Metal
        // failure 48.
        std::uint32_t mask;
    } cases[] = {
        {"passes", dktest::OpenCLGPU(), {}, {}, kEveryFramework},
        {"allocation fails",
         dktest::OpenCLGPU(),
         {kFailure, 0, 0},
         {"   * Not chosen because of allocation failure.\n"},
         kCuda | kMetal},
        {"kernel A fails",
         dktest::OpenCLGPU(),
         {0, kFailure, 0},
         {"   * Not chosen because of kernel failure.\n"},
         kCuda | kMetal},
        {"both kernels fail",
         dktest::CUDAGPU(),
         {0, kFailure, kFailure},
         {"   * Not chosen because of kernel failure.\n",
          "   * Not chosen because of kernel failure.\n"},
         kOpenCL | kMetal},
        {"metal kernel B fails",
         [] {
             DK::DeviceProperties p = dktest::OpenCLGPU();
             p.framework = DK::kDeviceFramework_Metal;
             // Metal is tested even without image support, while the OpenCL device in the test
             // above is turned down for lacking it.
             p.supportsImages = false;
             return p;
         }(),
         {0, 0, kFailure},
         {"   * Not chosen because of kernel failure.\n"},
         kCuda | kOpenCL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFactory factory;
        factory.scripts[c.device.name] = c.script;
        // Kept by the test and not just handed to Report, so that the device can still be asked
        // about its access afterwards.
        const auto device = dktest::MakeDevice(c.device);
        const Section section = Report({device}, kEveryFramework);
        std::string expectedTail;
        // One line per failed kernel: with both failing the line appears twice, so kernel B is run
        // even after kernel A has failed.
        for (const char* line : c.lines) expectedTail += line;
        const std::string tail = section.text.substr(section.text.find("MB\n") + 3);
        EXPECT_EQ(tail, expectedTail);
        EXPECT_EQ(section.mask, c.mask);
        // Access must be released on the failing paths as well as on the passing one.
        EXPECT_FALSE(device->HoldsExclusiveAccess());
    }
}

// A kernel that faults inside the guarded report abandons the test: the
// device's exclusive access is given back all the same, so the next report
// runs. In a fresh process left with _Exit: the frames the fault abandoned
// leave their allocations behind, which the leak check at exit would report.
TEST(GPUComputationReportTest, AFaultInAKernelGivesTheDeviceBack) {
    struct FaultingFrame : LP::IProbeFrame {
        std::int32_t RunKernelA() override {
            // The store faults, so the return after it is not reached and kernel B is not run.
            lptest::StoreToInaccessiblePage();
            return 0;
        }
        std::int32_t RunKernelB() override { return 0; }
    };
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child's exit code carries the verdict: 2 means that the report finished as if nothing
    // had faulted, 3 that the device is still held, and 0 that the report was abandoned and the
    // device given back. The empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            LP::SetProbeFrameFactory([](const boost::shared_ptr<DK::Device>&, PixelFormat,
                                        std::int32_t& status) -> std::unique_ptr<LP::IProbeFrame> {
                status = 0;
                return std::make_unique<FaultingFrame>();
            });
            const auto device = dktest::MakeDevice(dktest::OpenCLGPU());
            dktest::ScopedDeviceProvider provider({device});
            DK::Initialize(true, true, true, false, nullptr, nullptr);
            std::ostringstream out;
            std::uint32_t mask = kOpenCL;
            const bool completed = LP::RunProbeGuarded(
                out, __FILE__, __LINE__, "test", [&] { LP::ReportGPUComputation(out, mask); });
            if (completed) std::_Exit(2);
            std::_Exit(device->HoldsExclusiveAccess() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GPUComputationReportTest, UninitialisedDeviceFailsWithoutAFrame) {
    ScriptedFactory factory;
    DK::DeviceProperties properties = dktest::OpenCLGPU();
    properties.isInitialized = false;
    const Section section = Report({dktest::MakeDevice(properties)}, kEveryFramework);
    EXPECT_NE(section.text.find("MB\n   * Not chosen because of initialization failure.\n"),
              std::string::npos);
    EXPECT_TRUE(factory.requests.empty());
    // Unlike a missed requirement, a failed initialization counts as a failed test and clears the
    // OpenCL bit, although no frame was requested.
    EXPECT_EQ(section.mask, kCuda | kMetal);
}

// A framework bit speaks for all its tested devices: the first card passes, but kernel B fails on
// the second, so CUDA goes from 112 and leaves 96.
TEST(GPUComputationReportTest, OneFailingDeviceIsEnoughToClearTheBit) {
    ScriptedFactory factory;
    factory.scripts["second"] = {0, 0, kFailure};
    const Section section = Report({dktest::MakeDevice(Named(dktest::CUDAGPU(0), "first")),
                                    dktest::MakeDevice(Named(dktest::CUDAGPU(1), "second"))},
                                   kEveryFramework);
    EXPECT_EQ(section.mask, kOpenCL | kMetal);
    // Both cards were tested, so the failure really comes from the second one.
    EXPECT_EQ(factory.requests.size(), 2u);
}

// Both conditions are needed for the 32-bit format: AMD with width 1 and NVIDIA with width 2 stay
// at 16-bit floats.
TEST(GPUComputationReportTest, WideAMDDevicesAreTestedWithFullFloats) {
    const struct {
        DK::DeviceVendor vendor;
        int width;
        PixelFormat format;
    } cases[] = {
        {DK::kDeviceVendor_AMD, 1, qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f},
        {DK::kDeviceVendor_AMD, 2, qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f},
        {DK::kDeviceVendor_NVIDIA, 2, qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f},
    };
    for (const auto& c : cases) {
        ScriptedFactory factory;
        DK::DeviceProperties properties = dktest::OpenCLGPU();
        properties.vendor = c.vendor;
        properties.instructionWidth = c.width;
        Report({dktest::MakeDevice(properties)}, kEveryFramework);
        // Asserted because the next line reads the first request; a device that was turned down
        // would leave the list empty.
        ASSERT_EQ(factory.requests.size(), 1u);
        EXPECT_TRUE(factory.requests[0].format == c.format) << c.vendor << " width " << c.width;
    }
}

// The numbers are written out to pin the order of the vendors. Values on either side of the range,
// 4 and -1, give an empty name.
TEST(GPUComputationReportTest, VendorNamesCoverTheFourKnownVendors) {
    EXPECT_EQ(LP::VendorName(0), "Apple");
    EXPECT_EQ(LP::VendorName(1), "AMD");
    EXPECT_EQ(LP::VendorName(2), "Intel");
    EXPECT_EQ(LP::VendorName(3), "NVIDIA");
    EXPECT_EQ(LP::VendorName(4), "");
    EXPECT_EQ(LP::VendorName(-1), "");
}

}  // namespace
