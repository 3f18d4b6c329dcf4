// Rendering a view of a spherical picture on the CPU: direction, field of view, seam and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "SV/RenderVRView.h"
#include "platform/SV/ViewPictures.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using namespace svtest;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSourceWidth = kPictureWidth;
constexpr int kSourceHeight = kPictureHeight;

double ColumnOf(double longitude) {
    return (longitude / 360.0 + 0.5) * kSourceWidth - 0.5;
}
double RowOf(double latitude) {
    return (0.5 - latitude / 180.0) * kSourceHeight - 0.5;
}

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
        const FrameRef dst = MakeHostFrame(31, 21);
        ASSERT_EQ(SV::RenderVRViewCPU(src, dst, kBackground, Context(c.yaw, c.pitch, 60)),
                  FK::kResultOK);
        const std::uint8_t* centre = At(dst, 15, 10);
        EXPECT_NEAR(centre[0], ColumnOf(c.longitude), 1.0);
        EXPECT_NEAR(centre[1], RowOf(c.latitude), 1.0);
        EXPECT_EQ(centre[2], kPictureRed);
        EXPECT_NEAR(centre[3], 255 - RowOf(c.latitude), 1.0);
    }
}

TEST(RenderVRViewCPU, SpreadsTheFieldOfViewOverTheWidthLikeAPinhole) {
    // With the view level, the middle row stays on the equator and column x
    // looks atan(offset / focal) to the side, the focal length being half
    // the width over tan(half the field of view).
    const FrameRef src = Equirectangular();
    const int width = 101;
    const FrameRef dst = MakeHostFrame(width, 11);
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
    const FrameRef tall = MakeHostFrame(11, height);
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
    const FrameRef behind = MakeHostFrame(9, 9);
    ASSERT_EQ(SV::RenderVRViewCPU(src, behind, kBackground, Context(180, 0, 40)), FK::kResultOK);
    // Left of the seam the last columns, right of it the first ones.
    EXPECT_GT(At(behind, 0, 4)[0], 200);
    EXPECT_LT(At(behind, 8, 4)[0], 50);

    // A half sphere covers longitudes -90..90: at yaw 60 with 90 degrees of
    // view the right edge looks at 105 degrees.
    const FrameRef half = MakeHostFrame(41, 9);
    ASSERT_EQ(SV::RenderVRViewCPU(src, half, kBackground, Context(60, 0, 90, 180)), FK::kResultOK);
    EXPECT_EQ(std::memcmp(At(half, 40, 4), kBackgroundBytes, 4), 0);
    EXPECT_NE(std::memcmp(At(half, 0, 4), kBackgroundBytes, 4), 0);
    EXPECT_EQ(At(half, 0, 4)[2], kPictureRed);
}

TEST(RenderVRViewCPU, RefusesWhatItCannotRenderAndLeavesTheViewAlone) {
    const FrameRef src = Equirectangular();
    const FrameRef uyvy = MakeHostFrame(8, 8, kPixelFormat_UYVY_422_8u);
    const FrameRef bgrx = MakeHostFrame(8, 8, kPixelFormat_BGRX_4444_8u);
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
        const FrameRef dst = MakeHostFrame(8, 8);
        At(dst, 3, 3)[0] = 123;
        EXPECT_EQ(SV::RenderVRViewCPU(c.from, c.nullDst ? FrameRef() : dst, kBackground, c.context),
                  FK::kResultFailure);
        EXPECT_EQ(At(dst, 3, 3)[0], 123);
    }
}

}  // namespace
