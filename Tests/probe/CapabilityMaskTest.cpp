#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "probe/CapabilityMask.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "support/CapturingUsageLogger.h"

namespace LP {
namespace {

using qrvcore::debug::DebugDatabase;

const char* const kForceCpuOnly = "LP.ForceCPUOnly";
const char* const kDisableShaders = "LP.DisablePixelFormatShaders";

using Answers = std::map<std::uint16_t, std::uint32_t>;

// Answers each probe request from a table (0 for requests not in it) and
// remembers the requests in order.
class ScriptedProbe {
public:
    explicit ScriptedProbe(Answers answers = {}) : mAnswers(std::move(answers)) {}

    std::uint32_t Run(std::uint16_t flags) {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(flags);
        if (mBeforeAnswer) mBeforeAnswer(flags);
        const auto found = mAnswers.find(flags);
        return found == mAnswers.end() ? 0 : found->second;
    }

    std::vector<std::uint16_t> Requests() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    std::function<void(std::uint16_t)> mBeforeAnswer;

private:
    mutable std::mutex mMutex;
    Answers mAnswers;
    std::vector<std::uint16_t> mRequests;
};

class CapabilityMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCapabilityMaskCache();
        DebugDatabase::Instance().RemoveEntry(kForceCpuOnly);
        DebugDatabase::Instance().RemoveEntry(kDisableShaders);
    }

    void TearDown() override {
        SetCardProbeRunner(CardProbeRunner());
        ResetCapabilityMaskCache();
        DebugDatabase::Instance().RemoveEntry(kForceCpuOnly);
        DebugDatabase::Instance().RemoveEntry(kDisableShaders);
    }

    void Use(ScriptedProbe& probe) {
        SetCardProbeRunner([&probe](std::uint16_t flags) { return probe.Run(flags); });
    }

    std::vector<lptest::CapturedRecord> FallbackRecords() const {
        return mLogger->RecordsOf("GPUInfo");
    }

    lptest::ScopedCapturingUsageLogger mLogger;
};

using Requests = std::vector<std::uint16_t>;

TEST_F(CapabilityMaskTest, LadderAsksForLessUntilSomethingWorks) {
    struct Case {
        const char* name;
        Answers answers;
        Requests requests;
        std::uint32_t mask;
        bool totalFailureLogged;
    };
    const std::vector<Case> cases = {
        {"everything works", {{126, 126}}, {126}, 126, false},
        {"part works", {{126, 58}, {16, 16}}, {126}, 58, false},
        {"frameworks and shaders apart", {{16, 16}, {14, 14}}, {126, 16, 32, 14}, 30, false},
        {"OpenCL alone", {{32, 32}, {2, 2}}, {126, 16, 32, 14}, 32, false},
        {"packed shader alone", {{2, 2}, {1, 1}}, {126, 16, 32, 14, 2}, 2, false},
        {"OpenGL without shaders", {{1, 1}, {64, 64}}, {126, 16, 32, 14, 2, 1}, 1, false},
        {"software renderer", {{64, 64}}, {126, 16, 32, 14, 2, 1, 64}, 64, true},
        {"total failure", {}, {126, 16, 32, 14, 2, 1, 64}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCapabilityMaskCache();
        const std::size_t recordsBefore = FallbackRecords().size();
        ScriptedProbe probe(c.answers);
        Use(probe);
        EXPECT_EQ(GetCapabilityMask(), c.mask);
        EXPECT_EQ(probe.Requests(), c.requests);
        EXPECT_EQ(FallbackRecords().size() - recordsBefore, c.totalFailureLogged ? 1u : 0u);
    }
}

TEST_F(CapabilityMaskTest, TotalFailureIsLoggedBeforeTheSoftwareRendererRun) {
    ScriptedProbe probe(Answers{{64, 64}});
    std::size_t recordsWhenAskedForSoftware = 99;
    probe.mBeforeAnswer = [&](std::uint16_t flags) {
        if (flags == 64) recordsWhenAskedForSoftware = FallbackRecords().size();
    };
    Use(probe);
    EXPECT_EQ(GetCapabilityMask(), 64u);
    EXPECT_EQ(recordsWhenAskedForSoftware, 1u);

    const auto records = FallbackRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "CardProbeResult");
    const qrvcore::config::UsageRecord::Values expected = {
        {"CardProbeResult", "TotalFailure"}, {"CardProbeFallback", "FallingBackToMSSoftOnly"}};
    EXPECT_EQ(records[0].values, expected);
}

TEST_F(CapabilityMaskTest, AnswerIsCachedEvenWhenItIsZero) {
    ScriptedProbe probe;
    Use(probe);
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(probe.Requests().size(), 7u);
    EXPECT_EQ(FallbackRecords().size(), 1u);
}

TEST_F(CapabilityMaskTest, ForceCpuOnlyAnswersOneWithoutProbingOrCaching) {
    ScriptedProbe probe(Answers{{126, 48}});
    Use(probe);
    DebugDatabase::Instance().SetEntry(kForceCpuOnly, "true");
    EXPECT_EQ(GetCapabilityMask(), 1u);
    EXPECT_EQ(GetCapabilityMask(), 1u);
    EXPECT_TRUE(probe.Requests().empty());
    EXPECT_TRUE(mLogger->Records().empty());

    DebugDatabase::Instance().RemoveEntry(kForceCpuOnly);
    EXPECT_EQ(GetCapabilityMask(), 48u);
    EXPECT_EQ(probe.Requests(), Requests{126});
}

TEST_F(CapabilityMaskTest, SwitchesCountOnlyWhenExactlyTrue) {
    for (const char* text : {"TRUE", "1", "True", "true ", "yes"}) {
        SCOPED_TRACE(text);
        ResetCapabilityMaskCache();
        ScriptedProbe probe(Answers{{126, 46}});
        Use(probe);
        DebugDatabase::Instance().SetEntry(kForceCpuOnly, text);
        DebugDatabase::Instance().SetEntry(kDisableShaders, text);
        EXPECT_EQ(GetCapabilityMask(), 46u);
        EXPECT_EQ(probe.Requests(), Requests{126});
    }
}

TEST_F(CapabilityMaskTest, DisabledShadersClearOnlyTheShaderBits) {
    struct Case {
        Answers answers;
        std::uint32_t mask;
    };
    const std::vector<Case> cases = {
        {{{126, 62}}, 48},
        {{{126, 14}}, 0},
        {{{1, 1}}, 1},
        {{{64, 64}}, 64},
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
    ScriptedProbe probe(Answers{{126, 34}});
    probe.mBeforeAnswer = [](std::uint16_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    Use(probe);
    std::atomic<std::uint32_t> first{99};
    std::atomic<std::uint32_t> second{99};
    std::thread a([&] { first = GetCapabilityMask(); });
    std::thread b([&] { second = GetCapabilityMask(); });
    a.join();
    b.join();
    EXPECT_EQ(first.load(), 34u);
    EXPECT_EQ(second.load(), 34u);
    EXPECT_EQ(probe.Requests(), Requests{126});
}

TEST(CapabilityMaskWithoutLoggerTest, TotalFailureWithoutLoggerStillAnswersZero) {
    qrvcore::config::UsageLogger::Uninstall();
    ResetCapabilityMaskCache();
    ScriptedProbe probe;
    SetCardProbeRunner([&probe](std::uint16_t flags) { return probe.Run(flags); });
    EXPECT_EQ(GetCapabilityMask(), 0u);
    EXPECT_EQ(probe.Requests().size(), 7u);
    SetCardProbeRunner(CardProbeRunner());
    ResetCapabilityMaskCache();
}

}  // namespace
}  // namespace LP
