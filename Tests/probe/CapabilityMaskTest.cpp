// The capability mask: the probe ladder, caching, switches and concurrent first calls.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "probe/CapabilityMask.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "support/CapturingUsageLogger.h"

namespace LP {
namespace {

using qrvcore::debug::DebugDatabase;

// Both switches live in the process-wide debug database, so an entry left behind by one test would
// still be in force in the next; the fixture removes them before and after.
const char* const kForceCpuOnly = "LP.ForceCPUOnly";
const char* const kDisableShaders = "LP.DisablePixelFormatShaders";

using Answers = std::map<std::uint16_t, std::uint32_t>;

// Answers each probe request from a table (0 for requests not in it) and
// remembers the requests in order.
class ScriptedProbe {
public:
    // With no answers given, every request gets 0, which scripts a total failure.
    explicit ScriptedProbe(Answers answers = {}) : mAnswers(std::move(answers)) {}

    // The mutex is held for the whole run, including the hook, so runs on several threads are
    // recorded one after another. The hook must therefore not call Requests() or Run() on the same
    // probe: the mutex is not recursive and the thread would block on itself.
    std::uint32_t Run(std::uint16_t flags) {
        std::lock_guard<std::mutex> lock(mMutex);
        // Recorded before the hook and the lookup, so a request counts even when its answer is 0.
        mRequests.push_back(flags);
        if (mBeforeAnswer) mBeforeAnswer(flags);
        const auto found = mAnswers.find(flags);
        return found == mAnswers.end() ? 0 : found->second;
    }

    std::vector<std::uint16_t> Requests() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    // Called with the request before its answer is looked up; empty means no hook. Tests assign it
    // without the lock, so it has to be set before the probe is in use.
    std::function<void(std::uint16_t)> mBeforeAnswer;

private:
    // Mutable so that the const Requests() can lock it.
    mutable std::mutex mMutex;
    Answers mAnswers;
    std::vector<std::uint16_t> mRequests;
};

// The cached mask, the probe runner and the two switches outlive a single test. The fixture clears
// the cache and the switches on both sides of a test and takes the runner out afterwards, so that
// the tests do not depend on their order.
class CapabilityMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCapabilityMaskCache();
        DebugDatabase::Instance().RemoveEntry(kForceCpuOnly);
        DebugDatabase::Instance().RemoveEntry(kDisableShaders);
    }

    void TearDown() override {
        // The runner set by Use refers to a probe local to the test body, which is already
        // destroyed here, so it has to be replaced before anything can call it again.
        SetCardProbeRunner(CardProbeRunner());
        ResetCapabilityMaskCache();
        DebugDatabase::Instance().RemoveEntry(kForceCpuOnly);
        DebugDatabase::Instance().RemoveEntry(kDisableShaders);
    }

    // The runner keeps a reference, not a copy: the probe must outlive each GetCapabilityMask call
    // made while it is installed. In return the test can read the requests afterwards.
    void Use(ScriptedProbe& probe) {
        SetCardProbeRunner([&probe](std::uint16_t flags) { return probe.Run(flags); });
    }

    std::vector<lptest::CapturedRecord> FallbackRecords() const {
        return mLogger->RecordsOf("GPUInfo");
    }

    // Being a member, the logger starts afresh with each test, so record counts begin at zero.
    lptest::ScopedCapturingUsageLogger mLogger;
};

using Requests = std::vector<std::uint16_t>;

constexpr std::uint16_t kEverything = kProbeRequestEverything;
constexpr std::uint16_t kSoftwareOnly = kProbeRequestSoftwareRendererOnly;
constexpr std::uint32_t kDevices = kCapabilityHasCuda | kCapabilityHasOpenCL;

// The first count requests of the ladder.
Requests Ladder(std::size_t count) {
    // In numbers the order is 126, 16, 32, 14, 2, 1, 64. Tests compare whole request lists, so
    // changing the order of the rungs changes what they expect.
    const Requests ladder = {kEverything,          kProbeRequestCuda,       kProbeRequestOpenCL,
                             kProbeRequestShaders, kProbeRequestShaders444, kProbeRequestCpuOnly,
                             kSoftwareOnly};
    // The count is not checked and must not exceed 7, the length of the ladder. Ladder(4), for
    // example, gives 126, 16, 32 and 14.
    return Requests(ladder.begin(), ladder.begin() + count);
}

TEST_F(CapabilityMaskTest, LadderAsksForLessUntilSomethingWorks) {
    struct Case {
        const char* name;
        Answers answers;
        Requests requests;
        std::uint32_t mask;
        // True when the rungs before the software renderer all came to nothing, whether or not the
        // software renderer then works.
        bool totalFailureLogged;
    };
    // Some tables hold answers that must stay unasked. In "OpenCL alone" the rungs 126 and 16 give
    // 0, 32 gives 32 and 14 gives 0; the ladder stops there, so the scripted 2 for the packed
    // shader is not added. In "frameworks and shaders apart" 16 and 14 are joined to 30.
    const std::vector<Case> cases = {
        {"everything works", {{kEverything, kEverything}}, Ladder(1), kEverything, false},
        {"part works",
         {{kEverything, kDevices | kCapabilityShaders444 | kCapabilityShaders420},
          {kProbeRequestCuda, kCapabilityHasCuda}},
         Ladder(1),
         kDevices | kCapabilityShaders444 | kCapabilityShaders420,
         false},
        {"frameworks and shaders apart",
         {{kProbeRequestCuda, kCapabilityHasCuda}, {kProbeRequestShaders, kCapabilityShaders}},
         Ladder(4),
         kCapabilityHasCuda | kCapabilityShaders,
         false},
        {"OpenCL alone",
         {{kProbeRequestOpenCL, kCapabilityHasOpenCL},
          {kProbeRequestShaders444, kCapabilityShaders444}},
         Ladder(4),
         kCapabilityHasOpenCL,
         false},
        {"packed shader alone",
         {{kProbeRequestShaders444, kCapabilityShaders444},
          {kProbeRequestCpuOnly, kCapabilityCpuOnly}},
         Ladder(5),
         kCapabilityShaders444,
         false},
        {"OpenGL without shaders",
         {{kProbeRequestCpuOnly, kCapabilityCpuOnly}, {kSoftwareOnly, kCapabilityHasMetal}},
         Ladder(6),
         kCapabilityCpuOnly,
         false},
        {"software renderer",
         {{kSoftwareOnly, kCapabilityHasMetal}},
         Ladder(7),
         kCapabilityHasMetal,
         true},
        {"total failure", {}, Ladder(7), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so without this the second case would get the first one's
        // cached mask and ask its probe nothing.
        ResetCapabilityMaskCache();
        // The logger keeps the records of earlier cases, so each case is judged by the difference
        // and not by the total.
        const std::size_t recordsBefore = FallbackRecords().size();
        ScriptedProbe probe(c.answers);
        Use(probe);
        EXPECT_EQ(GetCapabilityMask(), c.mask);
        EXPECT_EQ(probe.Requests(), c.requests);
        EXPECT_EQ(FallbackRecords().size() - recordsBefore, c.totalFailureLogged ? 1u : 0u);
    }
}

TEST_F(CapabilityMaskTest, TotalFailureIsLoggedBeforeTheSoftwareRendererRun) {
    ScriptedProbe probe(Answers{{kSoftwareOnly, kCapabilityHasMetal}});
    // 99 stands for "not asked": if the software rung were not reached, the check for 1 below
    // would fail.
    std::size_t recordsWhenAskedForSoftware = 99;
    probe.mBeforeAnswer = [&](std::uint16_t flags) {
        // The hook runs inside the probe run, so it sees the log as it stands at that moment. A
        // count of 1 means that the record was written before the renderer was started.
        if (flags == kSoftwareOnly) recordsWhenAskedForSoftware = FallbackRecords().size();
    };
    Use(probe);
    EXPECT_EQ(GetCapabilityMask(), kCapabilityHasMetal);
    EXPECT_EQ(recordsWhenAskedForSoftware, 1u);

    const auto records = FallbackRecords();
    // Asserted, not merely expected, because the next lines index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "CardProbeResult");
    const qrvcore::config::UsageRecord::Values expected = {
        {"CardProbeResult", "TotalFailure"}, {"CardProbeFallback", "FallingBackToMSSoftOnly"}};
    EXPECT_EQ(records[0].values, expected);
}

// Zero is a valid cached answer, so the cache cannot use it to mean "not yet probed". If it did,
// the second call would climb the ladder again and leave 14 requests and two records.
TEST_F(CapabilityMaskTest, AnswerIsCachedEvenWhenItIsZero) {
    ScriptedProbe probe;
    Use(probe);
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(probe.Requests(), Ladder(7));
    EXPECT_EQ(FallbackRecords().size(), 1u);
}

TEST_F(CapabilityMaskTest, ForceCpuOnlyAnswersOneWithoutProbingOrCaching) {
    ScriptedProbe probe(Answers{{kEverything, kDevices}});
    Use(probe);
    DebugDatabase::Instance().SetEntry(kForceCpuOnly, "true");
    EXPECT_EQ(GetCapabilityMask(), kCapabilityCpuOnly);
    EXPECT_EQ(GetCapabilityMask(), kCapabilityCpuOnly);
    EXPECT_TRUE(probe.Requests().empty());
    EXPECT_TRUE(mLogger->Records().empty());

    // With the switch gone the next call has to probe and answer 48. Had the forced 1 been cached,
    // it would come back here and the request list would stay empty.
    DebugDatabase::Instance().RemoveEntry(kForceCpuOnly);
    EXPECT_EQ(GetCapabilityMask(), kDevices);
    EXPECT_EQ(probe.Requests(), Ladder(1));
}

TEST_F(CapabilityMaskTest, SwitchesCountOnlyWhenExactlyTrue) {
    // Other case, other words and even one trailing space must leave a switch off.
    for (const char* text : {"TRUE", "1", "True", "true ", "yes"}) {
        SCOPED_TRACE(text);
        ResetCapabilityMaskCache();
        ScriptedProbe probe(Answers{{kEverything, kCapabilityHasOpenCL | kCapabilityShaders}});
        Use(probe);
        DebugDatabase::Instance().SetEntry(kForceCpuOnly, text);
        DebugDatabase::Instance().SetEntry(kDisableShaders, text);
        // The value 46 (32 + 14) tells the outcomes apart: an active CPU switch would give 1, and
        // disabled shaders would leave 32.
        EXPECT_EQ(GetCapabilityMask(), kCapabilityHasOpenCL | kCapabilityShaders);
        EXPECT_EQ(probe.Requests(), Ladder(1));
    }
}

TEST_F(CapabilityMaskTest, DisabledShadersClearOnlyTheShaderBits) {
    struct Case {
        Answers answers;
        std::uint32_t mask;
    };
    // The shader bits are 2, 4 and 8, so 62 becomes 48 and 14 becomes 0, while the masks 1 and 64
    // pass through unchanged.
    const std::vector<Case> cases = {
        {{{kEverything, kDevices | kCapabilityShaders}}, kDevices},
        {{{kEverything, kCapabilityShaders}}, 0},
        {{{kProbeRequestCpuOnly, kCapabilityCpuOnly}}, kCapabilityCpuOnly},
        {{{kSoftwareOnly, kCapabilityHasMetal}}, kCapabilityHasMetal},
    };
    DebugDatabase::Instance().SetEntry(kDisableShaders, "true");
    for (const Case& c : cases) {
        ResetCapabilityMaskCache();
        ScriptedProbe probe(c.answers);
        Use(probe);
        EXPECT_EQ(GetCapabilityMask(), c.mask);
    }
}

TEST_F(CapabilityMaskTest, ConcurrentFirstCallsRunTheLadderOnce) {
    constexpr std::uint32_t kAnswer = kCapabilityHasOpenCL | kCapabilityShaders444;
    ScriptedProbe probe(Answers{{kEverything, kAnswer}});
    probe.mBeforeAnswer = [](std::uint16_t) {
        // The pause keeps the first ladder running long enough for the other thread to call in the
        // meantime; without it the second call would probably just find a finished cache.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    Use(probe);
    // 99 differs from the expected 34, so a thread that stored nothing would be noticed.
    std::atomic<std::uint32_t> first{99};
    std::atomic<std::uint32_t> second{99};
    std::thread a([&] { first = GetCapabilityMask(); });
    std::thread b([&] { second = GetCapabilityMask(); });
    a.join();
    b.join();
    EXPECT_EQ(first.load(), kAnswer);
    EXPECT_EQ(second.load(), kAnswer);
    // One request from two callers: the second waited for the first result instead of starting its
    // own ladder.
    EXPECT_EQ(probe.Requests(), Ladder(1));
}

// Stored records, the probe's command line and its exit code carry these
// numbers; renumbering a bit breaks them.
TEST(CapabilityNumbersTest, BitsRequestsAndNamesKeepTheirStoredValues) {
    // The stored numbers are written out as literals so that a changed constant cannot change its
    // own expectation. The full request is 126 = 2 + 4 + 8 + 16 + 32 + 64, which leaves out the
    // CPU-only bit.
    const struct {
        const char* name;
        std::uint32_t value, stored;
    } numbers[] = {
        {"cpu_only", kCapabilityCpuOnly, 1},
        {"shaders_444", kCapabilityShaders444, 2},
        {"shaders_422", kCapabilityShaders422, 4},
        {"shaders_420", kCapabilityShaders420, 8},
        {"has_cuda", kCapabilityHasCuda, 16},
        {"has_opencl", kCapabilityHasOpenCL, 32},
        {"has_metal", kCapabilityHasMetal, 64},
        {"every shader", kCapabilityShaders, 14},
        {"request everything", kProbeRequestEverything, 126},
        {"request shaders", kProbeRequestShaders, 14},
        {"request the packed shader", kProbeRequestShaders444, 2},
        {"request OpenGL without shaders", kProbeRequestCpuOnly, 1},
        {"request the software renderer", kProbeRequestSoftwareRendererOnly, 64},
        {"largest exit code", kLargestProbeExitCode, 126},
    };
    for (const auto& number : numbers) EXPECT_EQ(number.value, number.stored) << number.name;

    // The record keys, in bit order.
    std::vector<std::pair<std::string, std::uint32_t>> names;
    for (const CapabilityBitName& entry : CapabilityBitNames())
        names.emplace_back(entry.name, entry.bit);
    const std::vector<std::pair<std::string, std::uint32_t>> stored = {
        {"cpu_only", 1},  {"shaders_444", 2}, {"shaders_422", 4}, {"shaders_420", 8},
        {"has_cuda", 16}, {"has_opencl", 32}, {"has_metal", 64}};
    EXPECT_EQ(names, stored);
}

TEST(CapabilityMaskWithoutLoggerTest, TotalFailureWithoutLoggerStillAnswersZero) {
    // Outside the fixture no capturing logger is in place; removing any installed one makes the
    // failure record go nowhere, and the ladder must still run to its end.
    qrvcore::config::UsageLogger::Uninstall();
    ResetCapabilityMaskCache();
    ScriptedProbe probe;
    SetCardProbeRunner([&probe](std::uint16_t flags) { return probe.Run(flags); });
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(probe.Requests(), Ladder(7));
    // Must happen before the local probe goes out of scope, since the runner refers to it and
    // there is no fixture to take it out.
    SetCardProbeRunner(CardProbeRunner());
    ResetCapabilityMaskCache();
}

}  // namespace
// A probe that cannot be started would fail the same way on every rung: the
// ladder stops at once, and the launch (not a "TotalFailure") is recorded.
TEST_F(CapabilityMaskTest, ProbeThatCannotStartStopsTheLadder) {
    // Counts launches: one means both that the ladder stopped at its first rung and that the
    // second call was served from the cache.
    int runs = 0;
    SetCardProbeRunner([&runs](std::uint16_t) {
        ++runs;
        CardProbeRun run;
        run.started = false;
        run.executable = "/nowhere/CardProbe";
        return run;
    });
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(GetCapabilityMask(), 0u) << "cached";
    EXPECT_EQ(runs, 1);
    const std::vector<lptest::CapturedRecord> records = FallbackRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "CardProbeExecutable");
    EXPECT_EQ(records[0].Value("CardProbePath"), "/nowhere/CardProbe");
}

// Hangs that repeat come from what every rung shares: after the second,
// only the software renderer's rung is still tried; a rung that fails
// quickly between them does not count.
TEST_F(CapabilityMaskTest, RepeatedHangsSkipToTheSoftwareRenderer) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> hanging;
        Requests expected;
    };
    // In "two hangs apart" 126 hangs, 16 fails quickly and 32 is the second hang, so 14, 2 and 1
    // are skipped and 64 follows. With a single hang all seven rungs are tried.
    const Case cases[] = {
        {"every rung hangs", {126, 16, 32, 14, 2, 1, 64}, {126, 16, 64}},
        {"two hangs apart", {126, 32}, {126, 16, 32, 64}},
        {"one hang", {16}, {126, 16, 32, 14, 2, 1, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCapabilityMaskCache();
        Requests requests;
        SetCardProbeRunner([&](std::uint16_t flags) {
            requests.push_back(flags);
            CardProbeRun run;
            // Apart from the timeout the run keeps its defaults, so a rung that does not hang
            // still brings no capability and the ladder goes on.
            run.timedOut = std::find(c.hanging.begin(), c.hanging.end(), flags) != c.hanging.end();
            return run;
        });
        EXPECT_EQ(GetCapabilityMask(), 0u);
        EXPECT_EQ(requests, c.expected);
    }
}

}  // namespace LP
