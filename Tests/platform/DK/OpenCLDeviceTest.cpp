// The OpenCL device's offscreen OpenGL context: made on the first request,
// kept while the device library runs, given up at its last stop even while
// a host still holds the device.
#include <gtest/gtest.h>

#include "DK/DeviceKit.h"
#include "support/HostDisplay.h"
#include "support/ScopedEnvironment.h"
#include "system/XConnection.h"

namespace {

// Follows a device's offscreen OpenGL context through starts and stops of the device library,
// watching from outside by counting top-level windows on the display and asking whether the X
// connection is open. Each test starts the library through StartAndFindDevice, requests the
// handles and compares the window count with one taken beforehand. TearDown stops whatever starts
// a test left over, including after a failed assertion, so the next test begins from zero.
class OpenCLDeviceOffscreenContext : public testing::Test {
protected:
    void TearDown() override {
        while (DK::GetStartCount() > 0) DK::Terminate();
    }

    // Adds one start to the library's count. The result may be empty, so callers assert on it
    // before use.
    static boost::shared_ptr<DK::Device> StartAndFindDevice() {
        DK::Initialize(false, true, false, true, nullptr, nullptr);
        return DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL);
    }

    std::size_t TopLevelWindows() { return mHost.Children(mHost.Root()).size(); }

    lptest::HostDisplay mHost;
};

TEST_F(OpenCLDeviceOffscreenContext, IsMadeOnFirstRequestAndGivenUpAtTheLastStop) {
    const std::size_t windowsBefore = TopLevelWindows();
    const auto device = StartAndFindDevice();
    ASSERT_TRUE(device) << "no OpenCL device";
    EXPECT_EQ(TopLevelWindows(), windowsBefore) << "a listed device makes no window";
    EXPECT_FALSE(lpsys::IsXConnectionOpen());

    // The first request is what creates the window and opens the connection; the drawable request
    // then reuses both.
    void* const context = device->GetOffscreenOpenGLContextHandle();
    const unsigned long drawable = device->GetOffscreenOpenGLDeviceHandle();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(drawable, 0u);
    EXPECT_EQ(TopLevelWindows(), windowsBefore + 1);
    EXPECT_EQ(device->GetOffscreenOpenGLContextHandle(), context) << "one context per device";
    EXPECT_EQ(device->GetOffscreenOpenGLDeviceHandle(), drawable);
    EXPECT_EQ(TopLevelWindows(), windowsBefore + 1);

    SCOPED_TRACE("a second start only counts");
    DK::Initialize(false, true, false, true, nullptr, nullptr);
    // The count goes from two back to one, so this stop must leave the context alone.
    DK::Terminate();
    EXPECT_EQ(device->GetOffscreenOpenGLContextHandle(), context);

    SCOPED_TRACE("the last stop, the device still held");
    DK::Terminate();
    EXPECT_FALSE(lpsys::IsXConnectionOpen()) << "nothing of the context holds the connection";
    EXPECT_EQ(TopLevelWindows(), windowsBefore);
    EXPECT_EQ(device->GetOffscreenOpenGLContextHandle(), nullptr);
    EXPECT_EQ(device->GetOffscreenOpenGLDeviceHandle(), 0u);
    EXPECT_EQ(TopLevelWindows(), windowsBefore) << "a stopped device makes none again";
}

TEST_F(OpenCLDeviceOffscreenContext, ADeviceLetGoOfGivesItsContextUp) {
    const std::size_t windowsBefore = TopLevelWindows();
    {
        const auto device = StartAndFindDevice();
        ASSERT_TRUE(device) << "no OpenCL device";
        ASSERT_NE(device->GetOffscreenOpenGLContextHandle(), nullptr);
        // The device is still held here and is released only at the closing brace, after the
        // library has stopped.
        DK::Terminate();
    }
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
    EXPECT_EQ(TopLevelWindows(), windowsBefore);
}

TEST_F(OpenCLDeviceOffscreenContext, IsNoneWithoutAServer) {
    // Must come before the start. The device is still listed; only its context is missing.
    const lptest::ScopedEnvironment noServer("DISPLAY", ":9999");
    const auto device = StartAndFindDevice();
    ASSERT_TRUE(device) << "no OpenCL device";
    EXPECT_EQ(device->GetOffscreenOpenGLContextHandle(), nullptr);
    EXPECT_EQ(device->GetOffscreenOpenGLDeviceHandle(), 0u);
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
}

}  // namespace
