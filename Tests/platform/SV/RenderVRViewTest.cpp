// Rendering a view of a spherical picture on the CPU: direction, field of view, seam and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "FK/FrameInterfaces.h"
#include "PX/VideoFrames.h"
#include "SV/RenderVRView.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSourceWidth = 256;
constexpr int kSourceHeight = 128;

FrameRef MakeFrame(std::int32_t width, std::int32_t height,
                   PixelFormat format = kPixelFormat_BGRA_4444_8u) {
    FrameRef frame;
    PX::CreateVideoFrame(frame, format, width, height, kPixelAspectRatio_Square, false, false);
    return frame;
}

// Bytes of pixel (x, y), y from the top of the bottom-up picture.
std::uint8_t* At(const FrameRef& frame, int x, int y) {
    const auto* pixels =
        static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    const int rowBytes = ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes();
    return const_cast<std::uint8_t*>(pixels) + (frame->GetBounds().Height() - 1 - y) * rowBytes +
           x * 4;
}

// Blue is the column, green the row: bilinear sampling at source position
// (u, v) in pixels then reads back blue u - 0.5 and green v - 0.5 away from
// the seam, so a pixel's value tells the direction it looked in.
FrameRef Equirectangular() {
    const FrameRef frame = MakeFrame(kSourceWidth, kSourceHeight);
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) {
            std::uint8_t* p = At(frame, x, y);
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 99;
            p[3] = 255;
        }
    return frame;
}

double ColumnOf(double longitude) {
    return (longitude / 360.0 + 0.5) * kSourceWidth - 0.5;
}
double RowOf(double latitude) {
    return (0.5 - latitude / 180.0) * kSourceHeight - 0.5;
}

boost::shared_ptr<SV::VRDrawContext> Context(float yaw, float pitch, float fieldOfView,
                                             float longitudeSpan = 360.0f) {
    auto context = boost::shared_ptr<SV::VRDrawContext>(new SV::VRDrawContext);
    context->yaw = yaw;
    context->pitch = pitch;
    context->fieldOfView = fieldOfView;
    context->sourceLongitudeSpan = longitudeSpan;
    return context;
}

const ZL::ParamColor<unsigned long> kBackground =
    ZL::ParamColor<unsigned long>::FromBytes(10, 20, 30, 0);

TEST(RenderVRViewCPU, CentreOfTheViewLooksWhereYawAndPitchPoint) {
    struct Case {
        float yaw, pitch;
        double longitude, latitude;
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {90, 0, 90, 0},     {-120, 0, -120, 0},
        {0, 45, 0, 45}, {30, -60, 30, -60}, {170, 20, 170, 20},
    };
    const FrameRef src = Equirectangular();
    for (const Case& c : cases) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw) + " pitch " + std::to_string(c.pitch));
        const FrameRef dst = MakeFrame(31, 21);
        ASSERT_EQ(SV::RenderVRViewCPU(src, dst, kBackground, Context(c.yaw, c.pitch, 60)),
                  FK::kResultOK);
        const std::uint8_t* centre = At(dst, 15, 10);
        EXPECT_NEAR(centre[0], ColumnOf(c.longitude), 1.0);
        EXPECT_NEAR(centre[1], RowOf(c.latitude), 1.0);
        EXPECT_EQ(centre[2], 99);
        EXPECT_EQ(centre[3], 255);
    }
}

TEST(RenderVRViewCPU, SpreadsTheFieldOfViewOverTheWidthLikeAPinhole) {
    // With the view level, the middle row stays on the equator and column x
    // looks atan(offset / focal) to the side, the focal length being half
    // the width over tan(half the field of view).
    const FrameRef src = Equirectangular();
    const int width = 101;
    const FrameRef dst = MakeFrame(width, 11);
    ASSERT_EQ(SV::RenderVRViewCPU(src, dst, kBackground, Context(0, 0, 120)), FK::kResultOK);
    const double focal = (width / 2.0) / std::tan(60.0 * kPi / 180.0);
    for (int x : {0, 20, 50, 77, 100}) {
        SCOPED_TRACE(x);
        const double longitude = std::atan((x + 0.5 - width / 2.0) / focal) * 180.0 / kPi;
        EXPECT_NEAR(At(dst, x, 5)[0], ColumnOf(longitude), 1.0);
        EXPECT_NEAR(At(dst, x, 5)[1], RowOf(0), 1.0);
    }
    // Above the middle row the view looks up, and farther up at the sides.
    EXPECT_LT(At(dst, 50, 0)[1], RowOf(0));

    // A tall view (rendered in bands of rows) looks up and down the same
    // way along its middle column.
    const int height = 161;
    const FrameRef tall = MakeFrame(11, height);
    ASSERT_EQ(SV::RenderVRViewCPU(src, tall, kBackground, Context(0, 0, 20)), FK::kResultOK);
    const double tallFocal = (11 / 2.0) / std::tan(10.0 * kPi / 180.0);
    for (int y : {0, 23, 57, 80, 101, 139, 160}) {
        SCOPED_TRACE(y);
        const double latitude = std::atan((height / 2.0 - (y + 0.5)) / tallFocal) * 180.0 / kPi;
        EXPECT_NEAR(At(tall, 5, y)[1], RowOf(latitude), 1.0);
        EXPECT_NEAR(At(tall, 5, y)[0], ColumnOf(0), 1.0);
    }
}

TEST(RenderVRViewCPU, WrapsAroundTheSeamAndShowsTheBackgroundOutsideAHalfSphere) {
    const FrameRef src = Equirectangular();
    const FrameRef behind = MakeFrame(9, 9);
    ASSERT_EQ(SV::RenderVRViewCPU(src, behind, kBackground, Context(180, 0, 40)), FK::kResultOK);
    // Left of the seam the last columns, right of it the first ones.
    EXPECT_GT(At(behind, 0, 4)[0], 200);
    EXPECT_LT(At(behind, 8, 4)[0], 50);

    // A half sphere covers longitudes -90..90: at yaw 60 with 90 degrees of
    // view the right edge looks at 105 degrees.
    const FrameRef half = MakeFrame(41, 9);
    ASSERT_EQ(SV::RenderVRViewCPU(src, half, kBackground, Context(60, 0, 90, 180)), FK::kResultOK);
    const std::uint8_t expected[4] = {30, 20, 10, 255};
    EXPECT_EQ(std::memcmp(At(half, 40, 4), expected, 4), 0);
    EXPECT_NE(std::memcmp(At(half, 0, 4), expected, 4), 0);
    EXPECT_EQ(At(half, 0, 4)[2], 99);
}

TEST(RenderVRViewCPU, RefusesWhatItCannotRenderAndLeavesTheViewAlone) {
    const FrameRef src = Equirectangular();
    const FrameRef uyvy = MakeFrame(8, 8, kPixelFormat_UYVY_422_8u);
    const FrameRef bgrx = MakeFrame(8, 8, kPixelFormat_BGRX_4444_8u);
    struct Case {
        const char* what;
        FrameRef from;
        bool nullDst;
        boost::shared_ptr<SV::VRDrawContext> context;
    };
    const Case cases[] = {
        {"null source", FrameRef(), false, Context(0, 0, 90)},
        {"null view", src, true, Context(0, 0, 90)},
        {"null context", src, false, nullptr},
        {"zero field of view", src, false, Context(0, 0, 0)},
        {"straight-angle field of view", src, false, Context(0, 0, 180)},
        {"4:2:2 source", uyvy, false, Context(0, 0, 90)},
        {"formats differ", bgrx, false, Context(0, 0, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameRef dst = MakeFrame(8, 8);
        At(dst, 3, 3)[0] = 123;
        EXPECT_EQ(SV::RenderVRViewCPU(c.from, c.nullDst ? FrameRef() : dst, kBackground, c.context),
                  FK::kResultFailure);
        EXPECT_EQ(At(dst, 3, 3)[0], 123);
    }
}

}  // namespace
