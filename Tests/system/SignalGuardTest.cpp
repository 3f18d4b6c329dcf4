#include "system/SignalGuard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "qrvcore/utility/Exceptions.h"

namespace {

using lpsys::GuardOutcome;
using lpsys::RunWithSignalGuard;

void WriteThroughNull() {
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

lpsys::SignalFilter AcceptAll(std::vector<int>* seen) {
    return [seen](int signalNumber) {
        seen->push_back(signalNumber);
        return true;
    };
}

const lpsys::SignalFilter kDeclineAll = [](int) {
    return false;
};

class SignalGuardDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(SignalGuardTest, BodyThatEndsNormallyCompletesWithoutAskingTheFilter) {
    std::vector<int> seen;
    bool ran = false;
    EXPECT_EQ(RunWithSignalGuard([&] { ran = true; }, AcceptAll(&seen)), GuardOutcome::kCompleted);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(seen.empty());
}

TEST(SignalGuardTest, AcceptedFaultsResumeAfterTheGuardWithTheirSignalNumber) {
    struct Case {
        const char* name;
        int expectedSignal;
        void (*fault)();
    };
    const Case cases[] = {
        {"null write", SIGSEGV, WriteThroughNull},
        {"raised SIGBUS", SIGBUS,
         [] {
             raise(SIGBUS);
         }},
        {"raised SIGILL", SIGILL,
         [] {
             raise(SIGILL);
         }},
        {"raised SIGFPE", SIGFPE,
         [] {
             raise(SIGFPE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> seen;
        bool reachedEnd = false;
        const GuardOutcome outcome = RunWithSignalGuard(
            [&] {
                c.fault();
                reachedEnd = true;
            },
            AcceptAll(&seen));
        EXPECT_EQ(outcome, GuardOutcome::kCaught);
        EXPECT_FALSE(reachedEnd);
        EXPECT_EQ(seen, std::vector<int>{c.expectedSignal});
    }
}

TEST(SignalGuardTest, InnerGuardThatDeclinesPassesTheFaultToTheOuterGuard) {
    std::vector<int> outerSeen;
    GuardOutcome inner = GuardOutcome::kCompleted;
    bool outerResumed = false;
    const GuardOutcome outer = RunWithSignalGuard(
        [&] {
            inner = RunWithSignalGuard(WriteThroughNull, kDeclineAll);
            outerResumed = true;
        },
        AcceptAll(&outerSeen));
    EXPECT_EQ(outer, GuardOutcome::kCaught);
    EXPECT_FALSE(outerResumed);
    EXPECT_EQ(outerSeen, std::vector<int>{SIGSEGV});
}

TEST(SignalGuardTest, InnerGuardThatAcceptsLeavesTheOuterGuardRunning) {
    std::vector<int> innerSeen;
    std::vector<int> outerSeen;
    GuardOutcome inner = GuardOutcome::kCompleted;
    const GuardOutcome outer = RunWithSignalGuard(
        [&] { inner = RunWithSignalGuard(WriteThroughNull, AcceptAll(&innerSeen)); },
        AcceptAll(&outerSeen));
    EXPECT_EQ(inner, GuardOutcome::kCaught);
    EXPECT_EQ(outer, GuardOutcome::kCompleted);
    EXPECT_EQ(innerSeen, std::vector<int>{SIGSEGV});
    EXPECT_TRUE(outerSeen.empty());
}

TEST(SignalGuardTest, ThePreviousHandlerIsBackAfterCatchesSkippedFramesAndExceptions) {
    struct sigaction custom = {};
    custom.sa_handler = [](int) {
    };
    sigemptyset(&custom.sa_mask);
    struct sigaction original = {};
    ASSERT_EQ(sigaction(SIGFPE, &custom, &original), 0);

    std::vector<int> seen;
    RunWithSignalGuard([] { RunWithSignalGuard(WriteThroughNull, kDeclineAll); }, AcceptAll(&seen));
    EXPECT_THROW(RunWithSignalGuard([] { throw std::runtime_error("out"); }, kDeclineAll),
                 std::runtime_error);

    struct sigaction current = {};
    ASSERT_EQ(sigaction(SIGFPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, custom.sa_handler);
    sigaction(SIGFPE, &original, nullptr);
}

TEST_F(SignalGuardDeathTest, DeclinedFaultTakesTheDefaultAction) {
    EXPECT_EXIT(RunWithSignalGuard(WriteThroughNull, kDeclineAll),
                ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(RunWithSignalGuard([] { raise(SIGILL); }, kDeclineAll),
                ::testing::KilledBySignal(SIGILL), "");
}

TEST_F(SignalGuardDeathTest, FaultAfterTheLastGuardTakesTheDefaultAction) {
    EXPECT_EXIT(
        {
            std::vector<int> seen;
            RunWithSignalGuard(WriteThroughNull, AcceptAll(&seen));
            WriteThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST_F(SignalGuardDeathTest, GuardCoversOnlyItsOwnThread) {
    EXPECT_EXIT(
        {
            std::promise<void> entered;
            std::promise<void> release;
            std::vector<int> seen;
            std::thread guarded([&] {
                RunWithSignalGuard(
                    [&] {
                        entered.set_value();
                        release.get_future().wait();
                    },
                    AcceptAll(&seen));
            });
            entered.get_future().wait();
            WriteThroughNull();
            release.set_value();
            guarded.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(SignalGuardTest, FaultSignalsMapOntoTheFaultCodesTheFilterAccepts) {
    using namespace qrvcore::utility::exceptions;
    const std::pair<int, unsigned> cases[] = {
        {SIGSEGV, kFaultAccessViolation},   {SIGBUS, kFaultInPageError},
        {SIGILL, kFaultIllegalInstruction}, {SIGFPE, kFaultArithmetic},
        {SIGABRT, kFaultUnknown},           {SIGTERM, kFaultUnknown},
    };
    for (const auto& [signalNumber, code] : cases) {
        EXPECT_EQ(lpsys::FaultCodeOfSignal(signalNumber), code) << signalNumber;
        EXPECT_EQ(InternalHiddenFilterWindowsSEHException(lpsys::FaultCodeOfSignal(signalNumber),
                                                          "t", 1, "f"),
                  code == kFaultUnknown ? 0 : 1)
            << signalNumber;
    }
}

}  // namespace
