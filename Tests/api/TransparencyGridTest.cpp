// The transparency grid drawn through the started library: the device
// kernel's grid on a surface of the library's OpenCL device read back
// against the GLSL program's grid on a host surface.
#include <functional>
#include <vector>

#include "DK/DeviceKit.h"
#include "api/StartedDeviceLibrary.h"
#include "api/UniformFrame.h"
#include "programs/CapabilityBits.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using lptest::Colour;

constexpr int kW = 48, kH = 32;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

class TransparencyGridTest : public lptest::StartedDeviceLibrary {
protected:
    void TearDown() override {
        onHost = {};
        onDevice = {};
        lptest::StartedDeviceLibrary::TearDown();
    }

    // A host surface and a surface of the device on windows side by side.
    void MakeSurfaces() {
        hostWindow = MakeWindow(kW, kH);
        deviceWindow = MakeWindow(kW, kH, kW + 8);
        onHost = LP::CreateLumenpane(hostWindow, nullptr);
        onDevice = LP::CreateLumenpane(deviceWindow, device);
    }

    // What draw leaves on window after one drawing pass on surface.
    std::vector<lptest::HostDisplay::Colour> Paint(
        const ZL::InterfaceRef<ISurface>& surface, Window window,
        const std::function<void(LP::DrawingSession&)>& draw) {
        lptest::RunOn(surface->GetExecutor(), [&] {
            LP::DrawingSession session(surface);
            draw(session);
        });
        Settle(surface);
        return Shown(window, kW, kH);
    }

    Window hostWindow = 0;
    Window deviceWindow = 0;
    ZL::InterfaceRef<ISurface> onHost;
    ZL::InterfaceRef<ISurface> onDevice;
};

// Rectangles where the alpha reveal puts the grid on the kW x kH surfaces:
// the picture of a frame of the given size in destRect.
struct GridCase {
    const char* name;
    lptest::Rect frame;
    ZL::ParamRect<float> destRect;
    lptest::Rect picture;
};
const GridCase kGridCases[] = {
    {"a full-surface destination", {0, 0, kW, kH}, kWhole, {0, 0, kW, kH}},
    {"a letterboxed picture", {0, 0, 20, 16}, kWhole, {4, 0, 44, kH}},
    {"a part-surface destination",
     {0, 0, 36, 16},
     {0.125f, 0.1875f, 0.875f, 0.6875f},
     {6, 6, 42, 22}},
};
constexpr Colour kRed = Colour::FromBytes(255, 0, 0, 255);
constexpr Colour kBlue = Colour::FromBytes(0, 0, 255, 255);

// The kernel's grid on a surface of the device against the program's grid
// on a host surface beside it: alone over a red surface (same cells, same
// first cell, the red around it untouched), and as the reveal paints it
// with its bands under a half-transparent host frame drawn after it. One
// test, one start of the library: at depth 30 device frames drawn after a
// restart of the library in the same process are not shown.
TEST_F(TransparencyGridTest, OnADeviceSurfaceTheGridLandsWhereItLandsOnAHostSurface) {
    MakeSurfaces();
    for (RenderQuality quality : {kRenderQuality_Low, kRenderQuality_High}) {
        for (const GridCase& c : kGridCases) {
            SCOPED_TRACE(testing::Message() << "alone, " << c.name << " at quality " << quality);
            lptest::Rect rect(0, 0, kW, kH);
            LP::ScaleDisplaySizeForDestView(c.destRect, rect);
            rect = LP::CalculateViewportRect(c.frame, kPixelAspectRatio_Square, rect, kWhole);
            ASSERT_EQ(rect, c.picture);
            const auto draw = [&](LP::DrawingSession& session) {
                session.DrawFilledRectangle(kRed, lptest::Rect());
                LP::DrawCheckeredTransparencyGrid(session, rect, quality);
            };
            const auto reference = Paint(onHost, hostWindow, draw);
            ASSERT_EQ(reference[rect.top * kW + rect.left].green, 255) << "a light first cell";
            if (rect.left > 0) {
                ASSERT_EQ(reference[rect.top * kW + rect.left - 1].green, 0);
            }
            ExpectWithinOneStep(Paint(onDevice, deviceWindow, draw), reference, kW);
        }
    }
    for (const GridCase& c : kGridCases) {
        SCOPED_TRACE(testing::Message() << "under a frame, " << c.name);
        const auto frame = lptest::UniformFrame(kPixelFormat_BGRA_4444_8u, c.frame.Width(),
                                                c.frame.Height(), {0, 160, 0, 128});
        const auto draw = [&](LP::DrawingSession& session) {
            session.DrawFilledRectangle(kRed, lptest::Rect());
            LP::ClearSurfaceIfFrameRevealsAlpha(session, frame, kWhole, c.destRect, kBlue, true,
                                                kRenderQuality_High, false);
            session.DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields, kRenderQuality_High,
                                   c.destRect, kBlue, nullptr);
        };
        const auto reference = Paint(onHost, hostWindow, draw);
        const lptest::Rect& p = c.picture;
        ASSERT_NE(reference[p.top * kW + p.left].red, reference[(p.top + 8) * kW + p.left].red)
            << "the grid shows through the picture";
        ExpectWithinOneStep(Paint(onDevice, deviceWindow, draw), reference, kW);
    }
}

}  // namespace
