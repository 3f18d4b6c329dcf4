// The transparency grid drawn through the started library: the device
// kernel's grid on a surface of the library's OpenCL device read back
// against the GLSL program's grid on a host surface.
#include "DK/DeviceKit.h"
#include "api/StartedLibrary.h"
#include "programs/CapabilityBits.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using lptest::Colour;

constexpr int kW = 48, kH = 32;
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

class TransparencyGridTest : public lptest::StartedLibrary {
protected:
    unsigned CapabilityMask() const override { return kShaderMask | LP::kCapabilityHasOpenCL; }

    void SetUp() override {
        lptest::StartedLibrary::SetUp();
        device = DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL);
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    std::vector<lptest::HostDisplay::Colour> Shown(Window window) {
        std::vector<lptest::HostDisplay::Colour> pixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pixels.push_back(mHost.ReadPixel(window, x, y));
        return pixels;
    }

    boost::shared_ptr<DK::Device> device;
};

void ExpectWithinOneStep(const std::vector<lptest::HostDisplay::Colour>& actual,
                         const std::vector<lptest::HostDisplay::Colour>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i % kW << "," << i / kW);
        ASSERT_NEAR(actual[i].red, expected[i].red, 1);
        ASSERT_NEAR(actual[i].green, expected[i].green, 1);
        ASSERT_NEAR(actual[i].blue, expected[i].blue, 1);
    }
}

// The grid alone over a red surface, in a rectangle where the alpha reveal
// would put it: the kernel's grid on a surface of the device against the
// program's grid on a host surface beside it, same cells, same first cell
// and the red around it untouched.
TEST_F(TransparencyGridTest, OnADeviceSurfaceTheGridLandsWhereItLandsOnAHostSurface) {
    const Window hostWindow = MakeWindow(kW, kH);
    const Window deviceWindow = MakeWindow(kW, kH, kW + 8);
    const auto onHost = LP::CreateLumenpane(hostWindow, nullptr);
    const auto onDevice = LP::CreateLumenpane(deviceWindow, device);
    const Colour red = Colour::FromBytes(255, 0, 0, 255);
    const auto paint = [&](const ZL::InterfaceRef<ISurface>& surface, Window window,
                           lptest::Rect rect, RenderQuality quality) {
        lptest::RunOn(surface->GetExecutor(), [&] {
            LP::DrawingSession session(surface);
            session.DrawFilledRectangle(red, lptest::Rect());
            LP::DrawCheckeredTransparencyGrid(session, rect, quality);
        });
        Settle(surface);
        return Shown(window);
    };
    const struct {
        const char* name;
        lptest::Rect frame;
        ZL::ParamRect<float> destRect;
        lptest::Rect expected;
    } cases[] = {
        {"a full-surface destination", {0, 0, kW, kH}, kWhole, {0, 0, kW, kH}},
        {"a letterboxed picture", {0, 0, 20, 16}, kWhole, {4, 0, 44, kH}},
        {"a part-surface destination",
         {0, 0, 36, 16},
         {0.125f, 0.1875f, 0.875f, 0.6875f},
         {6, 6, 42, 22}},
    };
    for (RenderQuality quality : {kRenderQuality_Low, kRenderQuality_High}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at quality " << quality);
            lptest::Rect rect(0, 0, kW, kH);
            LP::ScaleDisplaySizeForDestView(c.destRect, rect);
            rect = LP::CalculateViewportRect(c.frame, kPixelAspectRatio_Square, rect, kWhole);
            ASSERT_EQ(rect, c.expected);
            const auto reference = paint(onHost, hostWindow, rect, quality);
            ASSERT_EQ(reference[rect.top * kW + rect.left].green, 255) << "a light first cell";
            if (rect.left > 0) ASSERT_EQ(reference[rect.top * kW + rect.left - 1].green, 0);
            ExpectWithinOneStep(paint(onDevice, deviceWindow, rect, quality), reference);
        }
    }
}

}  // namespace
