// Starting and stopping the library: nesting, restarts, the early probe and a lost server.
#include <signal.h>
#include <algorithm>
#include <atomic>
#include <cstdint>

#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "DK/DeviceKit.h"
#include "PX/PixelKit.h"
#include "RC/RasterCore.h"
#include "SV/SphereView.h"
#include "ZL/Foundation.h"
#include "api/DisplayThread.h"
#include "api/Lumenpane.h"
#include "monitors/DisplaySource.h"
#include "probe/CapabilityMask.h"
#include "qrvcore/config/UsageLogger.h"
#include "qrvcore/console/CommandRegistry.h"
#include "support/CapturingUsageLogger.h"
#include "support/ChildRole.h"
#include "support/FakeDevices.h"
#include "support/PrivateXServer.h"
#include "support/Sanitizers.h"
#include "support/ScopedEnvironment.h"
#include "system/DynamicLibrary.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace {

// Starts and stops the library in different orders and checks what each step leaves: start counts
// of the suite libraries, the display executor, the cached capability mask, monitors, threads and
// open files. The fixture replaces the card probe with a scripted one and captures the usage log;
// both are process-wide, so it takes them out again after each test. Losing the X server or
// faulting in GL happens in a child process: the parent names a DISABLED_ test as the child's
// role, hands it one string and judges how it exits.
struct SuiteStartCounts {
    int foundation, messaging, raster, pixels, sphere, devices;

    // The braces fill the members by position, so this order must match the declaration.
    static SuiteStartCounts Now() {
        return {ZL::Foundation::InitializeCount(),
                ZL::Messaging::InitializeCount(),
                RC_GetStartCount(),
                PX::GetStartCount(),
                SV::GetStartCount(),
                DK::GetStartCount()};
    }
    // Leaves devices out, because a start with a zero mask starts the other libraries but not that
    // one; the tests check it separately.
    bool AllEqual(int count) const {
        return foundation == count && messaging == count && raster == count && pixels == count &&
               sphere == count;
    }
};

// Entries of a /proc/self folder: open files, or threads.
size_t CountEntries(const char* folder) {
    // Listing the open files opens one more, which is counted too. Compare two results of this
    // function; do not read one as an exact number.
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mask outlives Terminate. Without the reset a test would get the previous test's mask
        // and its own probe would not run.
        LP::ResetCapabilityMaskCache();
        mLogger = boost::make_shared<lptest::CapturingUsageLogger>();
        qrvcore::config::UsageLogger::Install(mLogger);
    }
    void TearDown() override {
        qrvcore::config::UsageLogger::Uninstall();
        // The scripted runner holds a pointer to this fixture, so it must not stay installed after
        // the fixture is gone.
        LP::SetCardProbeRunner(LP::CardProbeRunner());
        LP::ResetCapabilityMaskCache();
    }

    // Every probe run answers mask; counts the runs and notes their thread.
    void ScriptProbe(uint32_t mask) {
        LP::SetCardProbeRunner([this, mask](uint16_t) {
            ++mProbeRuns;
            mProbeThread = std::this_thread::get_id();
            return mask;
        });
    }

    boost::shared_ptr<lptest::CapturingUsageLogger> mLogger;
    // Atomic because the probe can run on another thread than the test's.
    std::atomic<int> mProbeRuns{0};
    // Plain, so read it only after Initialize has returned, which waits for the probe.
    std::thread::id mProbeThread;
};

// No CUDA or OpenCL bit: shaders alone are enough for Initialize to answer true.
constexpr uint32_t kShadersOnly = LP::kCapabilityShaders;

TEST_F(LifecycleTest, NestedStartsAndStopsTouchTheSuiteLibrariesOnce) {
    ScriptProbe(kShadersOnly);
    ASSERT_TRUE(SuiteStartCounts::Now().AllEqual(0));

    EXPECT_TRUE(LP::Initialize());
    EXPECT_TRUE(LP::Initialize());
    auto started = SuiteStartCounts::Now();
    EXPECT_TRUE(started.AllEqual(1));
    EXPECT_EQ(started.devices, 1);
    EXPECT_TRUE(LP::GetDisplayExecutor());
    EXPECT_EQ(mProbeRuns, 1);

    // Ends the inner start only; the libraries and the display thread must stay for the outer one.
    LP::Terminate();
    EXPECT_TRUE(SuiteStartCounts::Now().AllEqual(1));
    EXPECT_TRUE(LP::GetDisplayExecutor());

    LP::Terminate();
    auto stopped = SuiteStartCounts::Now();
    EXPECT_TRUE(stopped.AllEqual(0));
    EXPECT_EQ(stopped.devices, 0);
    EXPECT_FALSE(LP::GetDisplayExecutor());
}

TEST_F(LifecycleTest, StopWithoutStartIsRefusedAndLaterStartsStillWork) {
    ScriptProbe(kShadersOnly);
    // Stops without a start. If they took the nesting count below zero, the start that follows
    // would not bring the libraries up.
    LP::Terminate();
    LP::Terminate();

    EXPECT_TRUE(LP::Initialize());
    EXPECT_TRUE(SuiteStartCounts::Now().AllEqual(1));
    LP::Terminate();
    EXPECT_TRUE(SuiteStartCounts::Now().AllEqual(0));
}

TEST_F(LifecycleTest, RestartReusesTheCachedMaskAndRegistersCommandsAgain) {
    ScriptProbe(kShadersOnly);
    EXPECT_TRUE(LP::Initialize());
    LP::Terminate();
    // Removed by hand, so that finding the two names below proves that the second start registered
    // them.
    qrvcore::console::CommandRegistry::Unregister(u"CardProbe");
    qrvcore::console::CommandRegistry::Unregister(u"GPUExtensions");

    EXPECT_TRUE(LP::Initialize());
    // Still one run over two starts: the second took the cached mask.
    EXPECT_EQ(mProbeRuns, 1);
    const auto names = qrvcore::console::CommandRegistry::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), u"CardProbe"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"GPUExtensions"), names.end());
    LP::Terminate();
}

TEST_F(LifecycleTest, ZeroMaskStartsDegradedButStillRecords) {
    ScriptProbe(0);
    // False reports the missing display part, yet the start counts: it needs its own Terminate, as
    // the two calls at the end show.
    EXPECT_FALSE(LP::Initialize());
    EXPECT_FALSE(LP::Initialize());
    EXPECT_FALSE(LP::GetDisplayExecutor());
    // With a zero mask there is no display thread and no device library, while the rest of the
    // suite runs.
    EXPECT_EQ(DK::GetStartCount(), 0);
    EXPECT_EQ(SV::GetStartCount(), 1);

    const auto records = mLogger->RecordsOf("GPUConfiguration");
    // One record for two starts, as the nested start does not probe again.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "card_probe_results");
    EXPECT_EQ(records[0].Value("total_failure"), "TRUE");

    LP::Terminate();
    LP::Terminate();
    EXPECT_TRUE(SuiteStartCounts::Now().AllEqual(0));
}

TEST_F(LifecycleTest, EarlyProbeIsAwaitedAndTheLadderRunsOnceOffTheCallingThread) {
    ScriptProbe(kShadersOnly);
    // Begins the probe on a thread of its own. Initialize then waits for that result instead of
    // probing a second time on the calling thread.
    LP::ExecuteCardProbeAsync();
    EXPECT_TRUE(LP::Initialize());
    EXPECT_EQ(mProbeRuns, 1);
    EXPECT_NE(mProbeThread, std::this_thread::get_id());
    LP::Terminate();
}

TEST_F(LifecycleTest, StartStopCyclesLeaveNoConnectionWindowOrThreadBehind) {
    ScriptProbe(kShadersOnly);
    // A failed ASSERT leaves this lambda only; the test itself goes on.
    auto cycle = [] {
        ASSERT_TRUE(LP::Initialize());
        // Brings up the full-screen windows, so that Terminate has windows and monitors to take
        // down.
        LP::EnableFullScreenDisplays();
        ASSERT_GT(LP::MonitorCount(), 0);
        LP::Terminate();
        EXPECT_FALSE(lpsys::IsXConnectionOpen());
    };
    // The first cycle creates what lives for the whole process.
    cycle();
    const size_t files = CountEntries("/proc/self/fd");
    const size_t threads = CountEntries("/proc/self/task");

    // A leak of one file or thread in each cycle would show as five too many.
    for (int i = 0; i < 5; ++i) cycle();

    EXPECT_EQ(CountEntries("/proc/self/fd"), files);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(LP::MonitorCount(), 0);
}

// One monitor; notes whether the fake CUDA driver had been initialised when
// the monitor table was built.
class MonitorSourceAfterCuda : public LP::IDisplaySource {
public:
    explicit MonitorSourceAfterCuda(const lpsys::DynamicLibrary& driver)
        : mInitCalls(driver.Find<int (*)()>("fakeCudaInitCalls")) {}

    std::vector<LP::DisplayDevice> EnumerateDisplayDevices() override {
        // Noted at the moment the monitor table is built, which turns the order of the two steps
        // into a number to compare.
        cudaInitCallsAtEnumeration = mInitCalls();
        LP::DisplayDevice device;
        device.stateFlags = LP::kDisplayDeviceAttachedToDesktop;
        device.mode = lpsys::MonitorDescription{0, 0, 1280, 720, 60};
        return {device};
    }

    // Stays -1 if the monitors are not enumerated, which matches no expected count.
    int cudaInitCallsAtEnumeration = -1;

private:
    int (*mInitCalls)();
};

// The CUDA driver is loaded (flags 0) before the monitor table is built, and
// only when there is a CUDA primary device; every primary device runs its
// work on the display thread.
TEST_F(LifecycleTest, CudaDriverComesBeforeTheMonitorsAndDevicesUseTheDisplayThread) {
    // Loaded first under the driver's soname, the fake is what the loader's
    // own dlopen finds.
    const lpsys::DynamicLibrary driver(FAKE_CUDA_DRIVER_AS_REAL,
                                       lpsys::DynamicLibrary::Lifetime::kKeepLoaded);
    ASSERT_TRUE(driver.IsLoaded()) << driver.LoadError();
    const auto initCalls = driver.Find<int (*)()>("fakeCudaInitCalls");
    const auto lastInitFlags = driver.Find<unsigned (*)()>("fakeCudaLastInitFlags");
    ASSERT_TRUE(initCalls && lastInitFlags);

    struct Case {
        const char* name;
        std::vector<DK::DeviceProperties> devices;
        std::uint32_t mask;
        bool loadsCuda;
    };
    const Case cases[] = {
        {"CUDA and OpenCL devices",
         {dktest::CUDAGPU(), dktest::OpenCLGPU()},
         kShadersOnly | LP::kCapabilityHasCuda | LP::kCapabilityHasOpenCL,
         true},
        {"an OpenCL device alone",
         {dktest::OpenCLGPU()},
         kShadersOnly | LP::kCapabilityHasOpenCL,
         false},
        {"no device", {}, kShadersOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own mask; without the reset the second case would start with the first
        // one's CUDA bit.
        LP::ResetCapabilityMaskCache();
        ScriptProbe(c.mask);
        std::vector<boost::shared_ptr<DK::Device>> devices;
        for (const auto& properties : c.devices) devices.push_back(dktest::MakeDevice(properties));
        const dktest::ScopedDeviceProvider provider(devices);
        const auto source = std::make_shared<MonitorSourceAfterCuda>(driver);
        LP::SetDisplaySource(source);
        // The fake driver stays loaded and its counter runs on through the cases, so only the
        // difference is checked.
        const int callsBefore = initCalls();

        ASSERT_TRUE(LP::Initialize());
        EXPECT_EQ(initCalls() - callsBefore, c.loadsCuda ? 1 : 0);
        if (c.loadsCuda) {
            EXPECT_EQ(lastInitFlags(), 0u);
            // If callsBefore is 0, the source must have seen 1; a 0 would mean that the monitors
            // came first.
            EXPECT_EQ(source->cudaInitCallsAtEnumeration, callsBefore + 1)
                << "the driver is loaded before the monitor table is built";
        }
        const auto displayExecutor = LP::GetDisplayExecutor();
        ASSERT_TRUE(displayExecutor);
        int primaryDevices = 0;
        for (DK::DeviceFramework framework :
             {DK::kDeviceFramework_CUDA, DK::kDeviceFramework_OpenCL, DK::kDeviceFramework_Metal}) {
            if (const auto device = DK::GetPrimaryDevice(framework)) {
                ++primaryDevices;
                EXPECT_EQ(device->GetExecutor(), displayExecutor) << "framework " << framework;
            }
        }
        // Two, one and none for the three cases. No case has a Metal device, so a device returned
        // for that framework would make the count too high.
        EXPECT_EQ(primaryDevices, static_cast<int>(c.devices.size()));
        LP::Terminate();
        LP::SetDisplaySource(nullptr);
    }
}

// A child started on a server of its own loses it with full-screen windows
// up; Terminate (and the process exit after it) must still end, at once and
// without a crash. Several rounds, since where the loss lands varies.
TEST(LifecycleServerLossTest, TerminateEndsAfterTheXServerIsLost) {
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new server for each round, since the child kills the one it is given.
        lptest::PrivateXServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        // The child reads the display name and the process number back from this string, split at
        // the space.
        const lpsys::ChildOutcome outcome = lptest::RunChildRole(
            "StartThenLoseTheServerThenTerminate",
            server.Display() + " " + std::to_string(server.ProcessId()), std::chrono::seconds(30));
        // A child that hangs would otherwise outlive the test.
        if (outcome.state == lpsys::ChildState::kTimedOut) ::kill(outcome.processId, SIGKILL);
        EXPECT_EQ(outcome.state, lpsys::ChildState::kExited);
        // Zero also means that no check inside the child failed.
        EXPECT_EQ(outcome.exitCode, 0u);
    }
}

// The DISABLED_ prefix keeps this out of ordinary runs: it ends the server whose process number it
// is given.
TEST(DISABLED_ChildRole, StartThenLoseTheServerThenTerminate) {
    lptest::SilenceChildOutput();
    std::istringstream argument(lptest::ChildArgument());
    std::string display;
    pid_t server = 0;
    argument >> display >> server;
    // If the argument cannot be read, server stays 0, and kill with 0 would signal this process's
    // whole group.
    ASSERT_GT(server, 0);
    ::setenv("DISPLAY", display.c_str(), 1);
    LP::SetCardProbeRunner([](uint16_t) { return kShadersOnly; });
    // DISPLAY must be set by now, because the connection opened here has to go to the private
    // server.
    ASSERT_TRUE(LP::Initialize());
    LP::EnableFullScreenDisplays();
    ASSERT_GT(LP::MonitorCount(), 0);
    ::kill(server, SIGKILL);
    // Gives the loss time to reach the threads that use the connection before Terminate begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    LP::Terminate();
}

// A started host runs the probe report in its own process (as the console
// command does) while a preloaded shim makes one GL or GLX call fault: the
// report answers 0, and the host stays usable afterwards: another thread's
// X calls return, and Terminate and the process exit end.
TEST(LifecycleFaultTest, HostThatCaughtAProbeFaultStaysUsable) {
    // Serves as both the condition and the text of the skip message.
    if (lptest::kSanitizerRefusesPreloadedShims)
        GTEST_SKIP() << lptest::kSanitizerRefusesPreloadedShims;
    // The loader reads LD_PRELOAD when a process starts: the children get the shim, this process
    // does not.
    const lptest::ScopedEnvironment preload("LD_PRELOAD", GL_FAULT_SHIM);
    // The name of the function to fault is handed to the child, so each gets a fresh process.
    for (const char* site : {"glXMakeCurrent", "glXCreateNewContext", "glGetIntegerv"}) {
        SCOPED_TRACE(site);
        const lpsys::ChildOutcome outcome =
            lptest::RunChildRole("CatchAProbeFaultThenGoOn", site, std::chrono::seconds(30));
        if (outcome.state == lpsys::ChildState::kTimedOut) ::kill(outcome.processId, SIGKILL);
        EXPECT_EQ(outcome.state, lpsys::ChildState::kExited);
        EXPECT_EQ(outcome.exitCode, 0u);
    }
}

// Runs as a child only, with the shim preloaded. It takes a thread count while stopped, starts
// again, arms the fault, runs the report, and then checks that X calls, Terminate and the thread
// count are as they were without a fault.
TEST(DISABLED_ChildRole, CatchAProbeFaultThenGoOn) {
    lptest::SilenceChildOutput();
    LP::SetCardProbeRunner([](uint16_t) { return kShadersOnly; });
    // A clean cycle first makes what lives for the whole process.
    ASSERT_TRUE(LP::Initialize());
    LP::Terminate();
    // Taken while the library is stopped, as the count at the end is, so the two can be compared.
    const size_t threads = CountEntries("/proc/self/task");
    ASSERT_TRUE(LP::Initialize());
    LP::EnableFullScreenDisplays();
    // The display thread's own GL work is done before the fault is armed.
    LP::GetDisplayExecutor()->WaitForCompletion();
    // The shim is preloaded: the library of that name is the loaded one.
    const lpsys::DynamicLibrary shim(GL_FAULT_SHIM);
    const auto armFault = shim.Find<void (*)(const char*)>("lumenpaneArmFault");
    ASSERT_NE(armFault, nullptr);
    // The shim receives a bare pointer; static storage keeps the text valid until the process
    // ends.
    static const std::string site = lptest::ChildArgument();
    // Arm last: an earlier GL or GLX call of that name could take the fault outside the report.
    armFault(site.c_str());
    std::ostringstream report;
    EXPECT_EQ(LP::CardProbeMain(report, kShadersOnly), 0u);
    // An answer of 0 could also come from a probe that found nothing; this text proves that the
    // fault happened and was caught.
    EXPECT_NE(report.str().find("Caught structured exception!"), std::string::npos);
    // A second thread is needed: a lock still held by the faulted work need not stop the thread
    // that owns it, but would stop this one.
    auto otherThread = std::async(std::launch::async, [] {
        const lpsys::XConnectionUse connection;
        return lpsys::IsWindow(lpsys::GetRootWindow());
    });
    // After a timeout the future's destructor still waits for the thread, so the child hangs until
    // the parent's 30 seconds are over and it is killed.
    ASSERT_EQ(otherThread.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "another thread's X call waits for ever";
    EXPECT_TRUE(otherThread.get());
    LP::Terminate();
    EXPECT_FALSE(lpsys::IsXConnectionOpen()) << "the abandoned report's connection use is released";
    EXPECT_EQ(CountEntries("/proc/self/task"), threads) << "threads of the abandoned report stay";
}

}  // namespace
