// X error traps: reporting, nesting, untrapped errors and the host's own handler.
#include "system/XErrorTrap.h"

#include <gtest/gtest.h>

#include "support/HostDisplay.h"
#include "system/XConnection.h"
#include "system/XDisplay.h"

namespace {

// An id no client has: the server's own resource-id bits are never handed out.
constexpr Window kBogusWindow = 0x7fffff01;

int gHostErrors = 0;
int CountHostError(Display*, XErrorEvent*) {
    ++gHostErrors;
    return 0;
}

class XErrorTrapTest : public ::testing::Test {
protected:
    lpsys::XConnectionUse mConnection;
    // Must stay below mConnection: members are initialised in order, and the display exists only
    // once the connection is open.
    Display* mDisplay = lpsys::detail::GetDisplay();
};

TEST_F(XErrorTrapTest, AFailedRequestIsReportedWithItsCode) {
    lpsys::XErrorTrap trap;
    XMapWindow(mDisplay, kBogusWindow);
    // XMapWindow has no reply and may still sit in the output buffer, so Failed can be right only
    // if the request has been answered by the time it returns.
    EXPECT_TRUE(trap.Failed());
    EXPECT_EQ(trap.FirstErrorCode(), BadWindow);
}

TEST_F(XErrorTrapTest, SucceedingRequestsLeaveTheTrapClean) {
    lpsys::XErrorTrap trap;
    XNoOp(mDisplay);
    XWindowAttributes attributes;
    XGetWindowAttributes(mDisplay, DefaultRootWindow(mDisplay), &attributes);
    EXPECT_FALSE(trap.Failed());
    EXPECT_EQ(trap.FirstErrorCode(), 0);
}

TEST_F(XErrorTrapTest, AnUntrappedErrorNeitherEndsTheProcessNorReachesALaterTrap) {
    XMapWindow(mDisplay, kBogusWindow);
    // Brings the error in before the trap below exists, so that it arrives with no trap open.
    lpsys::SyncX();
    lpsys::XErrorTrap trap;
    XNoOp(mDisplay);
    EXPECT_FALSE(trap.Failed());
}

TEST_F(XErrorTrapTest, AnInnerTrapKeepsItsErrorsFromTheOuterOne) {
    lpsys::XErrorTrap outer;
    {
        lpsys::XErrorTrap inner;
        XMapWindow(mDisplay, kBogusWindow);
        EXPECT_TRUE(inner.Failed());
    }
    EXPECT_FALSE(outer.Failed());
    // The outer trap must still catch errors of its own after the inner one has gone.
    XUnmapWindow(mDisplay, kBogusWindow);
    EXPECT_TRUE(outer.Failed());
}

TEST(XErrorTrapHandlers, ErrorsOfTheHostsConnectionStillReachTheHostsHandler) {
    lptest::HostDisplay host;
    ASSERT_NE(host.Get(), nullptr);
    XErrorHandler original = XSetErrorHandler(CountHostError);
    gHostErrors = 0;
    {
        lpsys::XConnectionUse connection;
        XMapWindow(host.Get(), kBogusWindow);
        // Forces the round trip that delivers the error, so the count can be checked at once.
        XSync(host.Get(), False);
        EXPECT_EQ(gHostErrors, 1);
    }
    // The last stop puts the host's handler back.
    EXPECT_EQ(XSetErrorHandler(original), CountHostError);
}

TEST(XErrorTrapHandlers, AnErrorStillInFlightAtTheLastStopIsSwallowed) {
    XErrorHandler original = XSetErrorHandler(CountHostError);
    gHostErrors = 0;
    {
        lpsys::XConnectionUse connection;
        // Nothing waits for the answer here, so the error can still be outstanding when the
        // block's end closes the connection.
        XMapWindow(lpsys::detail::GetDisplay(), kBogusWindow);
    }
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
    EXPECT_EQ(gHostErrors, 0);
    XSetErrorHandler(original);
}

TEST(XErrorTrapHandlers, ATrapWithoutConnectionCountsAsFailed) {
    ASSERT_FALSE(lpsys::IsXConnectionOpen());
    // Without a display no request can succeed, so the trap reports failure though no error was
    // received.
    lpsys::XErrorTrap trap;
    EXPECT_TRUE(trap.Failed());
}

}  // namespace
