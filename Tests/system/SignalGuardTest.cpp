// Signal guards: caught faults, nesting, releases of abandoned frames and the previous handler.
#include "system/SignalGuard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qrvcore/utility/Exceptions.h"
#include "support/Faults.h"
#include "support/Sanitizers.h"

namespace {

using lpsys::GuardOutcome;
using lpsys::RunWithSignalGuard;

// The signals a filter was asked about. Filters run inside the signal
// handler, so recording allocates nothing.
class SeenSignals {
public:
    // Signals past the capacity are counted but not stored, so the array is never overrun. The
    // members are volatile sig_atomic_t, the type the language allows a signal handler to write.
    void Record(int signalNumber) {
        if (mCount < kCapacity) mSignals[mCount] = signalNumber;
        mCount = mCount + 1;
    }
    // Allocates, so call it after the guard has returned, not from a filter. With six signals
    // recorded it returns the first four.
    std::vector<int> Recorded() const {
        // Copied to a plain int because std::min needs both arguments to have the same type, and a
        // volatile member would not match kCapacity.
        const int count = mCount;
        return std::vector<int>(mSignals, mSignals + std::min(count, kCapacity));
    }
    bool IsEmpty() const { return mCount == 0; }

private:
    static constexpr int kCapacity = 4;
    volatile sig_atomic_t mSignals[kCapacity] = {};
    volatile sig_atomic_t mCount = 0;
};

// Returning true claims the fault for the guard. The filter keeps only the pointer, so seen must
// outlive the guarded call.
lpsys::SignalFilter AcceptAll(SeenSignals* seen) {
    return [seen](int signalNumber) {
        seen->Record(signalNumber);
        return true;
    };
}

// Returning false passes the fault on: to the next guard outwards, or to the default action when
// there is none.
const lpsys::SignalFilter kDeclineAll = [](int) {
    return false;
};

// Fixture for the tests in which the process is meant to die from the signal.
class SignalGuardDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The constant doubles as the reason: when it is non-null the tests are skipped and it is
        // printed as the message.
        if (lptest::kSanitizerTakesOverFaultSignals)
            GTEST_SKIP() << lptest::kSanitizerTakesOverFaultSignals;
        // This style starts the test binary afresh for the child instead of only forking, which
        // matters for the test that runs a second thread.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST(SignalGuardTest, BodyThatEndsNormallyCompletesWithoutAskingTheFilter) {
    SeenSignals seen;
    bool ran = false;
    EXPECT_EQ(RunWithSignalGuard([&] { ran = true; }, AcceptAll(&seen)), GuardOutcome::kCompleted);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(seen.IsEmpty());
}

// Covers one real memory fault and three signals sent with raise. For raise, a handler that simply
// returned would let the body go on, so reachedEnd staying false shows that control left the body.
TEST(SignalGuardTest, AcceptedFaultsResumeAfterTheGuardWithTheirSignalNumber) {
    struct Case {
        const char* name;
        int expectedSignal;
        void (*fault)();
    };
    const Case cases[] = {
        {"store to an inaccessible page", SIGSEGV, lptest::StoreToInaccessiblePage},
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
        SeenSignals seen;
        bool reachedEnd = false;
        const GuardOutcome outcome = RunWithSignalGuard(
            [&] {
                c.fault();
                reachedEnd = true;
            },
            AcceptAll(&seen));
        EXPECT_EQ(outcome, GuardOutcome::kCaught);
        EXPECT_FALSE(reachedEnd);
        // Comparing the whole list also proves that the filter was asked exactly once per fault.
        EXPECT_EQ(seen.Recorded(), std::vector<int>{c.expectedSignal});
    }
}

// When the outer guard accepts, execution resumes after the outer call, so the inner call never
// returns. That is why outerResumed stays false and inner is not checked.
TEST(SignalGuardTest, InnerGuardThatDeclinesPassesTheFaultToTheOuterGuard) {
    SeenSignals outerSeen;
    GuardOutcome inner = GuardOutcome::kCompleted;
    bool outerResumed = false;
    const GuardOutcome outer = RunWithSignalGuard(
        [&] {
            inner = RunWithSignalGuard(lptest::StoreToInaccessiblePage, kDeclineAll);
            outerResumed = true;
        },
        AcceptAll(&outerSeen));
    EXPECT_EQ(outer, GuardOutcome::kCaught);
    EXPECT_FALSE(outerResumed);
    EXPECT_EQ(outerSeen.Recorded(), std::vector<int>{SIGSEGV});
}

// The reverse case: the inner guard ends the fault, the outer body carries on to its end, and the
// outer filter never hears of it.
TEST(SignalGuardTest, InnerGuardThatAcceptsLeavesTheOuterGuardRunning) {
    SeenSignals innerSeen;
    SeenSignals outerSeen;
    GuardOutcome inner = GuardOutcome::kCompleted;
    const GuardOutcome outer = RunWithSignalGuard(
        [&] { inner = RunWithSignalGuard(lptest::StoreToInaccessiblePage, AcceptAll(&innerSeen)); },
        AcceptAll(&outerSeen));
    EXPECT_EQ(inner, GuardOutcome::kCaught);
    EXPECT_EQ(outer, GuardOutcome::kCompleted);
    EXPECT_EQ(innerSeen.Recorded(), std::vector<int>{SIGSEGV});
    EXPECT_TRUE(outerSeen.IsEmpty());
}

// What abandoned frames registered is released by the guard that catches the
// fault, newest first, and only that: releases withdrawn by their owners,
// registered outside the guard, or belonging to an inner guard that
// completed, do not run.
TEST(SignalGuardTest, AFaultRunsTheReleasesOfTheAbandonedFramesNewestFirst) {
    std::vector<std::string> released;
    const auto release = [&released](const char* name) {
        return lpsys::ReleaseOnFault([&released, name] { released.push_back(name); });
    };
    // Registered before any guard is entered, so its frame is not abandoned by the fault and its
    // release must not run.
    const lpsys::ReleaseOnFault outsideAnyGuard = release("outside");
    SeenSignals seen;
    const GuardOutcome outcome = RunWithSignalGuard(
        [&] {
            const lpsys::ReleaseOnFault first = release("first");
            { const lpsys::ReleaseOnFault withdrawn = release("withdrawn"); }
            lpsys::ReleaseOnFault moved = release("moved");
            // Moving hands the registration over and keeps its place in the order. It runs once,
            // under the name "moved", between "last" and "first"; the emptied source must not run
            // it again.
            const lpsys::ReleaseOnFault keeper = std::move(moved);
            // This guard completes, so its registration is gone before the fault that comes later
            // in the outer body.
            RunWithSignalGuard([&] { const lpsys::ReleaseOnFault inner = release("inner"); },
                               AcceptAll(&seen));
            const lpsys::ReleaseOnFault last = release("last");
            // At this point first, moved (held by keeper) and last are registered inside the
            // guard, which gives last, moved, first when run newest first.
            lptest::StoreToInaccessiblePage();
        },
        AcceptAll(&seen));
    EXPECT_EQ(outcome, GuardOutcome::kCaught);
    EXPECT_EQ(released, (std::vector<std::string>{"last", "moved", "first"}));

    released.clear();
    EXPECT_EQ(RunWithSignalGuard([&] { const lpsys::ReleaseOnFault kept = release("kept"); },
                                 AcceptAll(&seen)),
              GuardOutcome::kCompleted);
    EXPECT_TRUE(released.empty()) << "a guard that completes runs no release";
}

// Installs a recognisable SIGFPE handler, then leaves guards in two unusual ways and checks that
// the same handler is in place. A guard that failed to restore it on either way out would leave
// its own handler behind.
TEST(SignalGuardTest, ThePreviousHandlerIsBackAfterCatchesSkippedFramesAndExceptions) {
    struct sigaction custom = {};
    custom.sa_handler = [](int) {
    };
    sigemptyset(&custom.sa_mask);
    struct sigaction original = {};
    ASSERT_EQ(sigaction(SIGFPE, &custom, &original), 0);

    SeenSignals seen;
    // The inner guard declines and the outer one accepts, so the inner frame is skipped without
    // returning normally. Its share of the bookkeeping has to be undone all the same.
    RunWithSignalGuard([] { RunWithSignalGuard(lptest::StoreToInaccessiblePage, kDeclineAll); },
                       AcceptAll(&seen));
    // A C++ exception is not a fault: it passes through the guard to the caller, and the filter
    // has no say in it.
    EXPECT_THROW(RunWithSignalGuard([] { throw std::runtime_error("out"); }, kDeclineAll),
                 std::runtime_error);

    struct sigaction current = {};
    // A null new action makes sigaction only report the current handler.
    ASSERT_EQ(sigaction(SIGFPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, custom.sa_handler);
    // Signal handlers belong to the whole process, so the original goes back for the tests that
    // follow.
    sigaction(SIGFPE, &original, nullptr);
}

// With no outer guard to pass it to, a declined fault must still kill the process with its own
// signal, as if no guard had been there. It is checked for a real fault and for a raised one.
TEST_F(SignalGuardDeathTest, DeclinedFaultTakesTheDefaultAction) {
    EXPECT_EXIT(RunWithSignalGuard(lptest::StoreToInaccessiblePage, kDeclineAll),
                ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(RunWithSignalGuard([] { raise(SIGILL); }, kDeclineAll),
                ::testing::KilledBySignal(SIGILL), "");
}

// The first fault is caught and the second, outside any guard, must kill the child. This shows
// that catching once leaves nothing behind that would swallow later faults.
TEST_F(SignalGuardDeathTest, FaultAfterTheLastGuardTakesTheDefaultAction) {
    EXPECT_EXIT(
        {
            SeenSignals seen;
            RunWithSignalGuard(lptest::StoreToInaccessiblePage, AcceptAll(&seen));
            lptest::StoreToInaccessiblePage();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

// One thread sits inside a guard that would accept anything while the main thread faults without
// one. The process must die, so a guard must not answer for a fault on another thread.
TEST_F(SignalGuardDeathTest, GuardCoversOnlyItsOwnThread) {
    EXPECT_EXIT(
        {
            std::promise<void> entered;
            std::promise<void> release;
            SeenSignals seen;
            std::thread guarded([&] {
                RunWithSignalGuard(
                    [&] {
                        // Tells the main thread that the guard is active. Without this handshake
                        // the fault could come before the guard was entered and the test would
                        // prove nothing.
                        entered.set_value();
                        release.get_future().wait();
                    },
                    AcceptAll(&seen));
            });
            entered.get_future().wait();
            lptest::StoreToInaccessiblePage();
            release.set_value();
            guarded.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

// Ties two tables together: each signal must map to its code, and the exception filter must accept
// exactly the known ones. SIGSEGV gives kFaultAccessViolation and a filter result of 1; SIGABRT
// and SIGTERM give kFaultUnknown and 0.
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
