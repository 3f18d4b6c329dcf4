// Device frames of the library's own OpenCL device drawn through whole
// surfaces, whose contexts share objects with the device's offscreen
// context: read back against the host path, before and after a restart, no
// growth over many surfaces, and the offscreen context gone with the
// library's stop.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "DK/DeviceKit.h"
#include "DK/FrameKernels.h"
#include "api/DisplayThread.h"
#include "api/StartedDeviceLibrary.h"
#include "display/OffscreenContext.h"
#include "programs/CapabilityBits.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/GradientPicture.h"
#include "support/WaitUntil.h"
#include "system/XConnection.h"

namespace {

using namespace qrvmediatypes;
using lptest::Colour;

constexpr int kW = 48, kH = 32;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);
// Texture names are handed out lowest first; far more than any test makes.
constexpr GLuint kHighestNameLookedAt = 4096;

ZL::InterfaceRef<FK::IVideoFrame> Picture() {
    return lptest::GradientPicture(kPixelFormat_BGRX_4444_8u, kW, kH);
}

class DeviceFramesOnScreenTest : public lptest::StartedDeviceLibrary {
protected:
    void Draw(const ZL::InterfaceRef<ISurface>& surface,
              const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
        LP::DrawVideoFrameAsync(surface, frame, kWhole, LP::kFieldDisplay_BothFields,
                                kRenderQuality_Medium, kWhole, Colour::FromBytes(0, 0, 0, 255),
                                nullptr);
        Settle(surface);
    }

    std::vector<lptest::HostDisplay::Colour> Shown(Window window) {
        return StartedDeviceLibrary::Shown(window, kW, kH);
    }

    // Each device format of picture, uploaded to the device and drawn on
    // the device's surface in window, shows reference.
    void ExpectDeviceFramesShow(Window window, const ZL::InterfaceRef<FK::IVideoFrame>& picture,
                                const std::vector<lptest::HostDisplay::Colour>& reference) {
        for (PixelFormat format :
             {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
            SCOPED_TRACE(format.layout);
            const auto frame =
                DK::UploadFrameImmediate(device, picture, format, kRenderQuality_Low, {});
            ASSERT_TRUE(frame);
            Draw(LP::CreateLumenpane(window, device), frame);
            ExpectWithinOneStep(Shown(window), reference, kW);
        }
    }

    // Texture names alive in the share group of the device's contexts.
    int LiveTextures() {
        int count = 0;
        lptest::RunOn(LP::GetDisplayExecutor(), [&] {
            DK::ScopedExclusiveAccess access(*device);
            LP::ScopedOffscreenContext offscreen(*device);
            for (GLuint name = 1; name <= kHighestNameLookedAt; ++name)
                count += glIsTexture(name) ? 1 : 0;
        });
        return count;
    }

    int WindowsOnTheServer(Window under) {
        int count = 0;
        for (Window child : mHost.Children(under)) count += 1 + WindowsOnTheServer(child);
        return count;
    }
};

// On a depth-30 server both surfaces draw with ten-bit contexts.
TEST_F(DeviceFramesOnScreenTest, DeviceFramesOnTheirDevicesSurfaceMatchTheHostPath) {
    // One window (the server keeps no pixels of covered windows): the
    // device's surface replaces the host path's.
    const Window window = MakeWindow(kW, kH);
    const auto picture = Picture();
    Draw(LP::CreateLumenpane(window, nullptr), picture);
    const auto reference = Shown(window);
    ASSERT_EQ(reference[0].red, 255) << "the host path draws the picture";
    ASSERT_EQ(reference[kW - 1].blue, 235);
    ExpectDeviceFramesShow(window, picture, reference);
}

// A restarted library has new devices with the same indices: the display
// must convert their frames with kernels of their own, not with the ones it
// fetched for the devices that went with the stop.
TEST_F(DeviceFramesOnScreenTest, AfterARestartTheNewDevicesFramesMatchTheHostPathAgain) {
    const Window window = MakeWindow(kW, kH);
    const auto picture = Picture();
    Draw(LP::CreateLumenpane(window, nullptr), picture);
    const auto reference = Shown(window);
    ASSERT_NO_FATAL_FAILURE(ExpectDeviceFramesShow(window, picture, reference));
    ASSERT_NO_FATAL_FAILURE(Restart());
    ExpectDeviceFramesShow(window, picture, reference);
}

// The device surface draws the grid with its kernel and the frame over it
// by the host path; the host surface both with programs.
TEST_F(DeviceFramesOnScreenTest, AHostFrameWithAlphaOverTheGridShowsTheHostSurfacesPicture) {
    const Window window = MakeWindow(kW, kH);
    const auto frame = lptest::GradientPicture(kPixelFormat_BGRA_4444_8u, kW / 2, kH / 2, 100);
    const auto drawn = [&](const boost::shared_ptr<DK::Device>& with) {
        const auto surface = LP::CreateLumenpane(window, with);
        lptest::RunOn(surface->GetExecutor(), [&] {
            LP::DrawingSession session(surface);
            LP::ClearSurfaceIfFrameRevealsAlpha(session, frame, kWhole, kWhole,
                                                Colour::FromBytes(0, 0, 255, 0), true,
                                                kRenderQuality_High, false);
            session.DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields, kRenderQuality_High,
                                   kWhole, Colour::FromBytes(0, 0, 255, 0), nullptr);
        });
        Settle(surface);
        return Shown(window);
    };
    const auto reference = drawn(nullptr);
    ASSERT_NE(reference[0].red, reference[8].red) << "the grid shows through";
    ExpectWithinOneStep(drawn(device), reference, kW);
}

// The checkerboard's kernel, likewise, is the new device's own.
TEST_F(DeviceFramesOnScreenTest, AfterARestartTheNewDeviceDrawsTheCheckerboardAgain) {
    const Window window = MakeWindow(kW, kH);
    const auto drawn = [&] {
        const auto surface = LP::CreateLumenpane(window, device);
        lptest::RunOn(surface->GetExecutor(), [&] {
            LP::DrawingSession session(surface);
            LP::DrawCheckeredTransparencyGrid(session, lptest::Rect(0, 0, kW, kH),
                                              kRenderQuality_High);
        });
        Settle(surface);
        return Shown(window);
    };
    const auto before = drawn();
    ASSERT_NE(before[0].red, before[8].red) << "light and dark cells";
    ASSERT_NO_FATAL_FAILURE(Restart());
    ExpectWithinOneStep(drawn(), before, kW);
}

TEST_F(DeviceFramesOnScreenTest, ManySurfacesOfOneDeviceLeaveNoWindowOrTextureBehind) {
    constexpr int kSurfaces = 12;
    const Window window = MakeWindow(kW, kH);
    const auto frame = DK::UploadFrameImmediate(device, Picture(), kPixelFormat_GPU_BGRA_4444_16f,
                                                kRenderQuality_Low, {});
    ASSERT_TRUE(frame);
    int windows = 0;
    int textures = 0;
    for (int i = 0; i < kSurfaces; ++i) {
        SCOPED_TRACE(i);
        {
            const auto surface = LP::CreateLumenpane(window, device);
            Draw(surface, frame);
            EXPECT_GT(LiveTextures(), textures) << "the surface's textures are counted";
        }
        ASSERT_TRUE(lptest::WaitUntil([] { return LP::OpenGLSurface::AliveCount() == 0; }));
        if (i == 0) {
            windows = WindowsOnTheServer(mHost.Root());
            textures = LiveTextures();
            continue;
        }
        EXPECT_EQ(WindowsOnTheServer(mHost.Root()), windows);
        EXPECT_EQ(LiveTextures(), textures);
    }
}

TEST_F(DeviceFramesOnScreenTest, TheLibrarysStopFreesTheOffscreenContextOfADeviceStillHeld) {
    {
        const auto surface = LP::CreateLumenpane(MakeWindow(kW, kH), device);
        Draw(surface, DK::UploadFrameImmediate(device, Picture(), kPixelFormat_GPU_BGRA_4444_32f,
                                               kRenderQuality_Low, {}));
    }
    ASSERT_NE(device->GetOffscreenOpenGLContextHandle(), nullptr);
    const unsigned long drawable = device->GetOffscreenOpenGLDeviceHandle();
    const std::vector<Window> before = mHost.Children(mHost.Root());
    ASSERT_NE(std::find(before.begin(), before.end(), drawable), before.end());

    LP::Terminate();
    EXPECT_FALSE(lpsys::IsXConnectionOpen()) << "the connection closed at the stop";
    EXPECT_EQ(device->GetOffscreenOpenGLContextHandle(), nullptr);
    EXPECT_EQ(device->GetOffscreenOpenGLDeviceHandle(), 0u);
    const std::vector<Window> after = mHost.Children(mHost.Root());
    EXPECT_EQ(std::find(after.begin(), after.end(), drawable), after.end());
    ASSERT_TRUE(LP::Initialize()) << "for the fixture's own Terminate";
}

}  // namespace
