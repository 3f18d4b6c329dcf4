// Running the card probe: exit-code sanitising, choosing the probe, time limits, async runs.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/Lumenpane.h"
#include "monitors/DisplaySource.h"
#include "monitors/MonitorTable.h"
#include "probe/CapabilityMask.h"
#include "probe/ProbeProcess.h"
#include "support/CapturingUsageLogger.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace LP {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The record expected whenever a mask with the Metal bit and others is cut down to the Metal bit
// alone.
const qrvcore::config::UsageRecord::Values kMoreThanSoftwareValues = {
    {"CardProbeResult", "ResultIncludedMoreThanMSSOft"},
    {"CardProbeFallback", "FallingBackToMSSoftOnly"}};

TEST(SanitizeCardProbeExitCodeTest, OnlyConsistentMasksPass) {
    struct Case {
        std::uint32_t code;
        std::uint32_t mask;
        bool logged;
    };
    // There are three outcomes: the code passes unchanged, becomes 0, or is cut to the Metal bit
    // with one record logged. CPU-only beside a shader bit contradicts itself and gives 0, and the
    // last case shows that this is decided before the Metal cut, so nothing is logged there.
    const std::vector<Case> cases = {
        {0, 0, false},
        {kCapabilityCpuOnly, kCapabilityCpuOnly, false},
        {kCapabilityShaders, kCapabilityShaders, false},
        {kLargestProbeExitCode & ~kCapabilityHasMetal, kLargestProbeExitCode & ~kCapabilityHasMetal,
         false},
        {kCapabilityHasCuda | kCapabilityHasOpenCL, kCapabilityHasCuda | kCapabilityHasOpenCL,
         false},
        {kCapabilityCpuOnly | kCapabilityShaders444, 0, false},
        {kCapabilityCpuOnly | kCapabilityShaders420, 0, false},
        {kCapabilityCpuOnly | kCapabilityShaders, 0, false},
        {kLargestProbeExitCode + 1, 0, false},
        {255, 0, false},
        {134, 0, false},
        {0xC0000005, 0, false},
        {kCapabilityHasMetal, kCapabilityHasMetal, false},
        {kCapabilityHasMetal | kCapabilityCpuOnly, kCapabilityHasMetal, true},
        {kLargestProbeExitCode, kCapabilityHasMetal, true},
        {kCapabilityHasMetal | kCapabilityHasOpenCL, kCapabilityHasMetal, true},
        {kCapabilityHasMetal | kCapabilityShaders444 | kCapabilityCpuOnly, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case has its own capturing logger, so the records counted below are this case's
        // only.
        lptest::ScopedCapturingUsageLogger logger;
        EXPECT_EQ(SanitizeCardProbeExitCode(c.code), c.mask);
        const auto records = logger->Records();
        // Must be an ASSERT, since records[0] is read below when a record is expected.
        ASSERT_EQ(records.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(records[0].category, "GPUInfo");
            EXPECT_EQ(records[0].name, "CardProbeResult");
            EXPECT_EQ(records[0].values, kMoreThanSoftwareValues);
        }
    }
}

TEST(SanitizeCardProbeExitCodeTest, WithoutLoggerTheAnswerIsTheSame) {
    // Removes any logger first; the code in the next line is one that would write a record, so it
    // takes the logging path with nowhere to write.
    qrvcore::config::UsageLogger::Uninstall();
    EXPECT_EQ(SanitizeCardProbeExitCode(kLargestProbeExitCode), kCapabilityHasMetal);
    EXPECT_EQ(SanitizeCardProbeExitCode(kLargestProbeExitCode + 1), 0u);
}

// A folder holding the fake probe under the probe executable's name.
class ProbeFolderTest : public ::testing::Test {
protected:
    // The fake is steered by two environment variables. They are cleared before and after each
    // test, as a value left by an earlier test or by the calling shell would change its answer.
    void SetUp() override {
        fs::create_symlink(FAKE_CARD_PROBE_PATH, mFolder / "CardProbe");
        unsetenv("FAKE_CARD_PROBE");
        unsetenv("FAKE_CARD_PROBE_MARKER");
    }

    void TearDown() override {
        unsetenv("FAKE_CARD_PROBE");
        unsetenv("FAKE_CARD_PROBE_MARKER");
    }

    std::u16string Folder() const { return mFolder.u16string() + u"/"; }

    std::uint32_t Run(std::uint16_t flags, std::chrono::milliseconds timeout = 10s) const {
        return RunCardProbeAt(Folder(), flags, timeout);
    }

    // Must be declared before mFolder, which is initialised from it; members are built in order of
    // declaration.
    lptest::ScratchFolder mScratch{"lp-probe-folder"};
    const fs::path mFolder = mScratch.Path();
    // Lives for the whole test, so records add up over the cases of a table; such tests compare
    // counts from before and after a run.
    lptest::ScopedCapturingUsageLogger mLogger;
};

TEST_F(ProbeFolderTest, ProbeAnswersTheRequestedFlags) {
    // The fake answers with its argument's value: this checks the one-byte
    // argument for every request of the ladder, and the sanitising of the
    // request for everything.
    struct Case {
        std::uint16_t flags;
        std::uint32_t mask;
        bool logged;
    };
    // Only the request for everything is cut down to the Metal bit, so it is the only one that
    // logs; the others come back as they were sent.
    const std::vector<Case> cases = {
        {kProbeRequestEverything, kCapabilityHasMetal, true},
        {kProbeRequestCuda, kCapabilityHasCuda, false},
        {kProbeRequestOpenCL, kCapabilityHasOpenCL, false},
        {kProbeRequestShaders, kCapabilityShaders, false},
        {kProbeRequestShaders444, kCapabilityShaders444, false},
        {kProbeRequestCpuOnly, kCapabilityCpuOnly, false},
        {kProbeRequestSoftwareRendererOnly, kCapabilityHasMetal, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The logger is shared by all cases, so only the growth since this point belongs to the
        // case.
        const std::size_t recordsBefore = mLogger->Records().size();
        EXPECT_EQ(Run(c.flags), c.mask);
        EXPECT_EQ(mLogger->Records().size() - recordsBefore, c.logged ? 1u : 0u);
    }
}

TEST_F(ProbeFolderTest, ExitCodesAreSanitised) {
    struct Case {
        std::uint32_t exitCode;
        std::uint32_t mask;
    };
    // These codes travel through a real process, and a POSIX exit status keeps only the low 8
    // bits. Wider codes can therefore be tested only on SanitizeCardProbeExitCode directly.
    const std::vector<Case> cases = {
        {kLargestProbeExitCode + 1, 0},
        {255, 0},
        {kLargestProbeExitCode & ~kCapabilityHasMetal,
         kLargestProbeExitCode & ~kCapabilityHasMetal},
        {kCapabilityCpuOnly | kCapabilityShaders444, 0},
        {kCapabilityCpuOnly, kCapabilityCpuOnly},
        {kCapabilityHasMetal | kCapabilityCpuOnly, kCapabilityHasMetal},
        {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        // The final 1 lets setenv overwrite the value of the previous case; with 0 every case
        // would run with the first exit code.
        setenv("FAKE_CARD_PROBE", ("exit:" + std::to_string(c.exitCode)).c_str(), 1);
        EXPECT_EQ(Run(kProbeRequestEverything), c.mask);
    }
}

TEST_F(ProbeFolderTest, CrashingProbeAnswersZero) {
    setenv("FAKE_CARD_PROBE", "abort", 1);
    // A process ended by a signal has no exit code of its own. The run answers 0 and, unlike a
    // probe that could not start, leaves no record.
    EXPECT_EQ(Run(kProbeRequestEverything), 0u);
    EXPECT_TRUE(mLogger->Records().empty());
}

// Sets SIGCHLD to SIG_IGN for the scope's life, as some hosts do: the system
// then discards every child's exit status.
class ScopedIgnoredChildSignal {
public:
    // A signal's disposition belongs to the whole process and not to a thread, so the object
    // should live only around the run under test.
    ScopedIgnoredChildSignal() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        // Stores the host's own setting in mPrevious, which the destructor puts back.
        sigaction(SIGCHLD, &ignore, &mPrevious);
    }
    ~ScopedIgnoredChildSignal() { sigaction(SIGCHLD, &mPrevious, nullptr); }

private:
    struct sigaction mPrevious = {};
};

// A probe that cannot be started fails the run, says why in the usage log
// and in one line on standard error; a host that ignores SIGCHLD still gets
// the answer.
TEST_F(ProbeFolderTest, ProbeThatCannotStartIsReportedAndAnIgnoredSigchldLosesNoAnswer) {
    struct Case {
        const char* name;
        // Called once the link to the fake is back in place; it turns that link into whatever the
        // case needs, or leaves it alone.
        std::function<void(const fs::path& probe)> prepare;
        bool ignoreChildSignal;
        std::uint32_t mask;
        const char* error;  // the logged reason; null: started
    };
    const fs::path probe = mFolder / "CardProbe";
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }, false, 0,
         "No such file or directory"},
        {"not executable",
         [](const fs::path& p) {
             // The link is replaced by a real copy because permissions follows links: on the link
             // it would take the execute right from the fake that all tests share.
             fs::remove(p);
             fs::copy_file(FAKE_CARD_PROBE_PATH, p);
             fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
         },
         false, 0, "Permission denied"},
        {"a folder",
         [](const fs::path& p) {
             // Executing a folder is refused with the same error as a file without execute
             // permission, so both cases expect the same text.
             fs::remove(p);
             fs::create_directory(p);
         },
         false, 0, "Permission denied"},
        {"run by a host that ignores SIGCHLD", [](const fs::path&) {}, true, kCapabilityShaders,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left, be it a link, a file, a folder or nothing at
        // all; a missing path is no error, and for a link only the link goes.
        fs::remove_all(probe);
        fs::create_symlink(FAKE_CARD_PROBE_PATH, probe);
        c.prepare(probe);
        const std::size_t recordsBefore = mLogger->Records().size();
        ::testing::internal::CaptureStderr();
        std::uint32_t mask = 99;
        {
            // The optional makes the guard conditional, and the block around it restores the
            // signal setting before the checks begin.
            std::optional<ScopedIgnoredChildSignal> ignored;
            if (c.ignoreChildSignal) ignored.emplace();
            mask = Run(kProbeRequestShaders);
        }
        // Ends the capture before any continue below is reached: GoogleTest allows one capture of
        // standard error at a time, and the next case begins another.
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(mask, c.mask);
        const std::vector<lptest::CapturedRecord> records = mLogger->Records();
        if (!c.error) {
            // A probe that started is silent: no new record and nothing on standard error.
            EXPECT_EQ(records.size(), recordsBefore);
            EXPECT_EQ(errors, "");
            continue;
        }
        // An ASSERT would leave the whole test and skip the remaining cases, so this one is given
        // up by hand. Without the check, back() below could read an old record or an empty list.
        if (records.size() != recordsBefore + 1) {
            ADD_FAILURE() << "expected one record, got " << records.size() - recordsBefore;
            continue;
        }
        const lptest::CapturedRecord& record = records.back();
        EXPECT_EQ(record.name, "CardProbeResult");
        EXPECT_EQ(record.Value("CardProbeResult"), "not started");
        EXPECT_EQ(record.Value("CardProbeError"), c.error);
        EXPECT_EQ(record.Value("CardProbePath"), probe.string());
        // One newline means one line, and the path in it tells the user which probe was tried.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(probe.string()), std::string::npos) << errors;
    }
}

// The application folder comes first; a host installed elsewhere runs the
// probe installed with the library.
TEST_F(ProbeFolderTest, ProbeOfTheApplicationFolderComesBeforeTheInstalledOne) {
    // SetUp already put a probe at the top of mFolder, so there are now two: one for the
    // application folder and one installed.
    const fs::path installed = mFolder / "libexec" / "CardProbe";
    fs::create_directories(installed.parent_path());
    fs::create_symlink(FAKE_CARD_PROBE_PATH, installed);
    // Stands for an application folder without a probe, which sends the choice on to the installed
    // one.
    const fs::path emptyFolder = mFolder / "host";
    fs::create_directories(emptyFolder);

    EXPECT_EQ(ChooseCardProbe(Folder(), installed), (mFolder / "CardProbe").string());
    EXPECT_EQ(ChooseCardProbe(emptyFolder.u16string(), installed), installed.string());
    EXPECT_EQ(ChooseCardProbe(emptyFolder.u16string(), (mFolder / "none").string()),
              (emptyFolder / "CardProbe").string())
        << "with neither, the contract's place is tried (and fails to start)";
    EXPECT_EQ(ChooseCardProbe(u"", installed), "") << "no folder, no probe";
}

TEST_F(ProbeFolderTest, EmptyFolderDoesNotRunFromTheWorkingDirectory) {
    const fs::path previous = fs::current_path();
    // mFolder holds a CardProbe, so a bare relative name would find it from here and start it; the
    // 0 below shows that this does not happen.
    fs::current_path(mFolder);
    const std::uint32_t mask = RunCardProbeAt(u"", kProbeRequestShaders, 10s);
    // Goes back before the check, as the working directory is shared by the whole process and a
    // later test would inherit it.
    fs::current_path(previous);
    EXPECT_EQ(mask, 0u);
}

TEST_F(ProbeFolderTest, FolderWithoutTrailingSlashIsCompleted) {
    // The path ends in the folder's name. Without a separator put in between, the executable's
    // name would be glued to it and nothing would be found.
    EXPECT_EQ(RunCardProbeAt(mFolder.u16string(), kProbeRequestShaders, 10s), kCapabilityShaders);
}

TEST_F(ProbeFolderTest, HungProbeAnswersZeroAtTheLimitAndIsEnded) {
    const fs::path marker = mFolder / "finished";
    setenv("FAKE_CARD_PROBE", "sleep:600", 1);
    setenv("FAKE_CARD_PROBE_MARKER", marker.c_str(), 1);

    // Uses the call that returns a CardProbeRun: a mask of 0 can also mean a crash or a failed
    // start, and only timedOut tells the limit apart from those.
    const CardProbeRun run =
        LaunchCardProbeAt((mFolder / "CardProbe").string(), kProbeRequestEverything, 200ms);
    EXPECT_EQ(run.mask, 0u);
    EXPECT_TRUE(run.timedOut);

    // An ended probe never finishes its sleep, so it leaves no marker.
    std::this_thread::sleep_for(1500ms);
    // This proves something only if the wait above outlasts the rest of the fake's sleep;
    // otherwise a probe left running would not have written its marker yet.
    EXPECT_FALSE(fs::exists(marker)) << "the hung probe was left running";
}

// One attached 1280 x 720 monitor, so the monitor table's size does not depend on the screens of
// the machine that runs the tests.
class OneMonitorSource : public IDisplaySource {
public:
    std::vector<DisplayDevice> EnumerateDisplayDevices() override {
        DisplayDevice device;
        device.stateFlags = kDisplayDeviceAttachedToDesktop;
        device.mode = lpsys::MonitorDescription{0, 0, 1280, 720, 60};
        return {device};
    }
};

class ExecuteCardProbeAsyncTest : public ::testing::Test {
protected:
    // Differs from the 0 that the runner gives for any other request, so a test can tell from the
    // mask that the request for everything was answered.
    static constexpr std::uint32_t kAnswer =
        kCapabilityHasOpenCL | kCapabilityHasCuda | kCapabilityShaders444;

    void SetUp() override {
        SetDisplaySource(std::make_shared<OneMonitorSource>());
        // A mask cached by an earlier test would make the probe unnecessary, and the request
        // counts below would be wrong.
        ResetCapabilityMaskCache();
        // Replaces the real process with a function that notes the request and the calling thread.
        // It runs on the executor's thread, hence the lock, and it uses this, so no run may
        // outlast the fixture.
        SetCardProbeRunner([this](std::uint16_t flags) {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(flags);
            mProbeThreads.push_back(std::this_thread::get_id());
            return flags == kProbeRequestEverything ? kAnswer : 0u;
        });
    }

    // Waits for every pending executor first, because a run still under way uses the fixture's
    // members through the runner. Only then are the runner, the cache and the display source
    // reset.
    void TearDown() override {
        while (auto executor = TakePendingProbeExecutor()) executor->WaitForCompletion();
        SetCardProbeRunner(CardProbeRunner());
        ResetCapabilityMaskCache();
        SetDisplaySource(nullptr);
    }

    // Guards both vectors below, which the background thread fills and the test thread reads.
    std::mutex mMutex;
    std::vector<std::uint16_t> mRequests;
    std::vector<std::thread::id> mProbeThreads;
};

TEST_F(ExecuteCardProbeAsyncTest, ProbeRunsOnceInTheBackgroundAndIsCached) {
    ExecuteCardProbeAsync();
    // The monitor table is filled by the time the call returns; only the probe is left to the
    // background.
    EXPECT_EQ(MonitorTableSize(), 1);

    const auto executor = TakePendingProbeExecutor();
    ASSERT_TRUE(executor);
    // Taking hands the executor over, so a second take finds nothing.
    EXPECT_FALSE(TakePendingProbeExecutor());
    executor->WaitForCompletion();
    {
        // The lock must end with this block: GetCapabilityMask below would call the runner if the
        // cache were empty, and the runner locks mMutex, which cannot be locked twice by one
        // thread.
        std::lock_guard<std::mutex> lock(mMutex);
        EXPECT_EQ(mRequests, std::vector<std::uint16_t>{kProbeRequestEverything});
        ASSERT_EQ(mProbeThreads.size(), 1u);
        EXPECT_NE(mProbeThreads[0], std::this_thread::get_id());
    }
    EXPECT_EQ(GetCapabilityMask(), kAnswer);
    std::lock_guard<std::mutex> lock(mMutex);
    // Still one request, so the mask just read came from the cache and not from a second probe.
    EXPECT_EQ(mRequests.size(), 1u);
}

TEST_F(ExecuteCardProbeAsyncTest, SecondCallReplacesTheExecutorAndProbesNoMore) {
    ExecuteCardProbeAsync();
    // Comes without waiting for the first run, which may or may not have finished by now; either
    // way the answer has to come from one probe.
    ExecuteCardProbeAsync();
    const auto executor = TakePendingProbeExecutor();
    ASSERT_TRUE(executor);
    // Two calls leave one executor to take, not a queue of them.
    EXPECT_FALSE(TakePendingProbeExecutor());
    executor->WaitForCompletion();
    EXPECT_EQ(GetCapabilityMask(), kAnswer);
    std::lock_guard<std::mutex> lock(mMutex);
    EXPECT_EQ(mRequests, std::vector<std::uint16_t>{kProbeRequestEverything});
}

TEST_F(ExecuteCardProbeAsyncTest, NoPendingExecutorWithoutTheEarlyProbe) {
    // SetUp installs the runner but never calls ExecuteCardProbeAsync, so nothing may be pending.
    EXPECT_FALSE(TakePendingProbeExecutor());
}

}  // namespace
}  // namespace LP
