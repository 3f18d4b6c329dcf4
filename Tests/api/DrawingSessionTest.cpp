// Drawing through the started library, read back from the test server.
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "PX/VideoFrames.h"
#include "ZL/Exception.h"
#include "api/StartedLibrary.h"
#include "support/TestFrames.h"

namespace {

using lptest::Colour;
using lptest::Rect;

// Draws into real windows through the started library and compares single pixels read back from
// the test server. Asynchronous requests are followed by Settle before a pixel is checked, while
// sessions run inside RunOn on the surface's executor. The tests cover when a pass is presented,
// where the background shows, how a frame without pixels is refused, and whether absurd rectangles
// leave the surface able to draw.
constexpr lptest::Colour kRed = lptest::Colour::FromBytes(255, 0, 0, 255);
constexpr lptest::Colour kGreen = lptest::Colour::FromBytes(0, 255, 0, 255);
constexpr lptest::Colour kBlack;
const ZL::ParamRect<float> kWholeFrame(0, 0, 1, 1);

class DrawingSessionTest : public lptest::StartedLibrary {};

TEST_F(DrawingSessionTest, NestedSessionsPresentOnceWhenTheOuterOneEnds) {
    const Window window = MakeWindow();
    const auto surface = LP::CreateLumenpane(window, nullptr);
    // Gives the window a known colour, so that a session presenting too early would show as red
    // over green.
    LP::ClearSurfaceAsync(surface, kGreen);
    Settle(surface);
    ExpectShown(window, 5, 5, kGreen);

    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession outer(surface);
        {
            LP::DrawingSession inner(surface);
            // An empty rectangle fills the whole surface, which is why pixel 5, 5 is red in the
            // end.
            inner.DrawFilledRectangle(kRed, Rect());
        }
        // Makes OpenGL finish the fill first. Green still on show then means that the inner
        // session did not present, not that drawing was slow.
        glFinish();
        ExpectShown(window, 5, 5, kGreen);
    });
    Settle(surface);
    ExpectShown(window, 5, 5, kRed);
}

TEST_F(DrawingSessionTest, AsynchronousClearAndFramePresentInOrder) {
    const Window window = MakeWindow(80, 40);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    LP::ClearSurfaceAsync(surface, kRed);
    Settle(surface);
    // The last pixel of the 80 x 40 window, so the clear has to reach the far corner.
    ExpectShown(window, 79, 39, kRed);

    // Without a frame only the background is drawn: green bands beside the
    // destination, black inside it.
    LP::DrawVideoFrameAsync(surface, nullptr, kWholeFrame, LP::kFieldDisplay_BothFields,
                            qrvmediatypes::kRenderQuality_High, {0.25f, 0, 0.75f, 1}, kGreen,
                            nullptr);
    // On 80 columns the destination from 0.25 to 0.75 covers columns 20 to 59. The pixels below
    // lie on both sides of each edge: 19 and 20, 59 and 60.
    Settle(surface);
    ExpectShown(window, 0, 0, kGreen);
    ExpectShown(window, 19, 39, kGreen);
    ExpectShown(window, 20, 0, kBlack);
    ExpectShown(window, 59, 39, kBlack);
    ExpectShown(window, 60, 20, kGreen);
}

// A host frame without its pixel interfaces is refused when it is queued,
// not when the pass ends: the session raises at once, and an asynchronous
// request for it leaves the surface drawing on.
TEST_F(DrawingSessionTest, AFrameWithoutItsPixelsIsRefusedWhenQueued) {
    const Window window = MakeWindow();
    const auto surface = LP::CreateLumenpane(window, nullptr);
    // The same frame serves both routes: the session has to raise, while the asynchronous request
    // must not raise to the host.
    const auto bare = lptest::TestFrame::Make(1);
    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession session(surface);
        EXPECT_THROW(
            session.DrawVideoFrame(bare, kWholeFrame, LP::kFieldDisplay_BothFields,
                                   qrvmediatypes::kRenderQuality_High, kWholeFrame, kRed, nullptr),
            ZL::NullInterfaceException);
    });
    LP::DrawVideoFrameAsync(surface, bare, kWholeFrame, LP::kFieldDisplay_BothFields,
                            qrvmediatypes::kRenderQuality_High, kWholeFrame, kRed, nullptr);
    LP::ClearSurfaceAsync(surface, kGreen);
    // Green proves that the clear queued behind the refused frame was still run.
    Settle(surface);
    ExpectShown(window, 5, 5, kGreen);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

// Rectangles no sensible host sends, as careless hosts send them.
struct HostileRect {
    const char* name;
    // Fractions of a frame or a surface, where 0 to 1 is the whole. Used for sources, destinations
    // and the safe areas.
    ZL::ParamRect<float> normalised;
    // Whole pixels for the calls that take integer rectangles. The values go to the ends of int,
    // so even right minus left can exceed it.
    Rect pixels;
};

// With INT_MIN and INT_MAX as edges the width is 4294967295, more than an int holds. Other rows
// have a width of 1 at the far end of the range, edges in the wrong order, or floats that have no
// integer value.
const HostileRect kHostileRects[] = {
    {"huge", {-1e30f, -1e30f, 1e30f, 1e30f}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    {"huge and positive",
     {1e30f, 1e30f, 2e30f, 2e30f},
     {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}},
    {"the largest floats", {-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}, {INT_MIN, 0, INT_MAX, 1}},
    {"infinite", {-kInf, -kInf, kInf, kInf}, {0, INT_MIN, 1, INT_MAX}},
    {"not a number", {kNaN, kNaN, kNaN, kNaN}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
    {"reversed", {1, 1, 0, 0}, {50, 40, 10, 5}},
    {"reversed and huge", {1e30f, 1e30f, -1e30f, -1e30f}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
};

// Unlike a TestFrame this one has pixels, so drawing goes past the check for them. Its format has
// alpha, which gives the reveal something to do.
ZL::InterfaceRef<FK::IVideoFrame> HostFrame() {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    PX::CreateVideoFrame(frame, qrvmediatypes::kPixelFormat_BGRA_4444_8u, 16, 16,
                         qrvmediatypes::kPixelAspectRatio_Square, false, false);
    return frame;
}

// Every call that takes a rectangle, with each hostile one as source and
// destination: each returns (nothing here is refused by raising), the
// surface still draws afterwards, and the sanitized build reports nothing.
TEST_F(DrawingSessionTest, HostileRectanglesAreTakenWithoutHarm) {
    const Window window = MakeWindow(64, 48);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    const auto frame = HostFrame();
    const auto quality = qrvmediatypes::kRenderQuality_High;
    for (const HostileRect& hostile : kHostileRects) {
        // Names the row in any failure, since all rows run through the same lines.
        SCOPED_TRACE(hostile.name);
        const ZL::ParamRect<float> r = hostile.normalised;
        // The bad rectangle is the source first, then the destination, then both without a frame,
        // so that each is also met alone.
        LP::DrawVideoFrameAsync(surface, frame, r, LP::kFieldDisplay_BothFields, quality,
                                kWholeFrame, kRed, nullptr);
        LP::DrawVideoFrameAsync(surface, frame, kWholeFrame, LP::kFieldDisplay_BothFields, quality,
                                r, kRed, nullptr);
        LP::DrawVideoFrameAsync(surface, nullptr, r, LP::kFieldDisplay_BothFields, quality, r, kRed,
                                nullptr);
        // Lets the asynchronous work finish before the session draws with the same rectangle.
        Settle(surface);
        lptest::RunOn(surface->GetExecutor(), [&] {
            LP::DrawingSession session(surface);
            LP::ClearSurfaceIfFrameRevealsAlpha(session, frame, r, r, kRed, true, quality, false);
            session.DrawVideoFrame(frame, r, LP::kFieldDisplay_BothFields, quality, r, kRed,
                                   nullptr);
            // The edges are also passed as single numbers, so infinities and NaN arrive outside a
            // rectangle too.
            LP::DrawSafeAreas(session, r, true, r.left, r.top, true, r.right, r.bottom, true, r);
            session.DrawFilledRectangle(kGreen, hostile.pixels);
            session.DrawDebugText("hostile", hostile.pixels);
            LP::DrawCheckeredTransparencyGrid(session, hostile.pixels, quality);
        });
        // A copy, because the table is const and shared by all the calls of this row.
        Rect scaled = hostile.pixels;
        LP::ScaleDisplaySizeForDestView(r, scaled);
        // The results are not looked at: for such input it is enough that the calculation returns.
        LP::CalculateViewportRect(hostile.pixels, qrvmediatypes::kPixelAspectRatio_Square,
                                  hostile.pixels, kWholeFrame);
        LP::CalculateViewportRect(Rect(0, 0, 16, 9), qrvmediatypes::kPixelAspectRatio_Square,
                                  hostile.pixels, r);
    }
    // One ordinary clear after all the rows: it shows only if none of them left the surface unable
    // to draw.
    LP::ClearSurfaceAsync(surface, kGreen);
    Settle(surface);
    ExpectShown(window, 5, 5, kGreen);
}

}  // namespace
