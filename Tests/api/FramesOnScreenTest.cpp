// Host frames, the alpha reveal and the transparency grid drawn through the
// started library into host windows, read back from the test server.
#include "api/StartedLibrary.h"
#include "api/UniformFrame.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DrawPath.h"

#include <vector>

namespace {

using lptest::Colour;
using lptest::Rect;
using lptest::UniformFrame;

// Draws uniform frames and the transparency grid into windows and compares chosen pixels, once for
// each of the two drawing paths. Because the frames have a single colour, a pixel tells whether
// picture, grid, underlay or surrounding colour ended up on top. The fixture sets the path for the
// whole test, and each pixel check follows a Settle. One test reads no pixels and instead counts
// the references left on frames after the library's stop.
constexpr Colour kRed = Colour::FromBytes(255, 0, 0, 255);
constexpr Colour kBlack;
// White and the grey below are the light and dark cells of the grid.
constexpr Colour kWhite = Colour::FromBytes(255, 255, 255, 0);
constexpr Colour kGrey = Colour::FromBytes(204, 204, 204, 0);
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);

// Every test runs on both drawing paths of host frames.
class FramesOnScreenTest : public lptest::StartedLibrary,
                           public ::testing::WithParamInterface<lptest::DrawPath> {
protected:
    FramesOnScreenTest() : mPath(GetParam()) {}

    // Kept as a member so that the chosen path holds for the whole body of the test.
    lptest::ScopedDrawPath mPath;
};

INSTANTIATE_TEST_SUITE_P(BothPaths, FramesOnScreenTest, lptest::kBothDrawPaths,
                         lptest::DrawPathName);

TEST_P(FramesOnScreenTest, AnAsynchronousFrameIsLetterboxedOverTheColourAroundIt) {
    const Window window = MakeWindow(64, 48);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    const auto frame =
        UniformFrame(qrvmediatypes::kPixelFormat_BGRX_4444_8u, 32, 16, {40, 160, 220, 0});
    LP::DrawVideoFrameAsync(surface, frame, kWhole, LP::kFieldDisplay_BothFields,
                            qrvmediatypes::kRenderQuality_High, kWhole, kRed, nullptr);
    Settle(surface);
    // 32 x 16 fills 64 x 32 of the window: rows 8 to 39.
    ExpectShown(window, {{10, 7, kRed}, {10, 40, kRed}});
    // The frame's bytes are in the order blue, green, red, so {40, 160, 220} reads back as red
    // 220, green 160, blue 40.
    const Colour picture = Colour::FromBytes(220, 160, 40, 0);
    // The first and last pixel of the picture and one in its middle. Together with rows 7 and 40
    // above they fix both edges of the letterbox.
    ExpectShown(window, {{0, 8, picture}, {63, 39, picture}, {32, 24, picture}});
}

// References other than the caller's.
int OtherReferences(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    // AddRef returns the count including the reference just taken. Taking off that one and the
    // caller's leaves the others: a frame held by the caller alone gives 2 - 2 = 0.
    const int count = frame->AddRef();
    frame->Release();
    return count - 2;
}

// Whole-window pictures handed over back to back are still converting,
// waiting or being drawn when the library stops.
TEST_P(FramesOnScreenTest, FramesHandedOverJustBeforeTheStopAreLetGo) {
    const Window window = MakeWindow(1920, 1080);
    auto surface = LP::CreateLumenpane(window, nullptr);
    std::vector<ZL::InterfaceRef<FK::IVideoFrame>> frames;
    for (unsigned char i = 0; i < 4; ++i) {
        // The test keeps a reference to each frame, so the counts can still be read after the
        // library has let go.
        frames.push_back(
            UniformFrame(qrvmediatypes::kPixelFormat_BGRX_4444_8u, 1920, 1080, {i, 0, 0, 0}));
        LP::DrawVideoFrameAsync(surface, frames.back(), kWhole, LP::kFieldDisplay_BothFields,
                                qrvmediatypes::kRenderQuality_High, kWhole, kRed, nullptr);
    }
    // The host's reference goes first, so only the library's own work can keep the surface and its
    // frames in use when the stop comes.
    surface = nullptr;
    LP::Terminate();
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(OtherReferences(frames[i]), 0) << "frame " << i << " is still held";
}

TEST_P(FramesOnScreenTest, ACheckerboardStartsWithALightCellOfEightPixels) {
    const Window window = MakeWindow(64, 48);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    const Rect rect(4, 2, 60, 42);
    // A frame queued before the grid ends up under it.
    const auto frame =
        UniformFrame(qrvmediatypes::kPixelFormat_BGRX_4444_8u, 16, 16, {255, 0, 0, 0});
    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession session(surface);
        // Red everywhere first, so the pixels just outside the grid show where it ends.
        session.DrawFilledRectangle(kRed, Rect());
        // The frame goes into the right half, columns 32 to 63, and a square picture fills rows 8
        // to 39 there. Its blue must not show through the grid.
        session.DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields,
                               qrvmediatypes::kRenderQuality_High, {0.5f, 0, 1, 1}, kRed, nullptr);
        LP::DrawCheckeredTransparencyGrid(session, rect, qrvmediatypes::kRenderQuality_High);
    });
    Settle(surface);
    // Cells count from the grid's corner at 4, 2. Pixel 36, 12 is in column 4, row 1: an odd sum,
    // so grey. Pixel 44, 12 is in column 5, row 1: even, so white. Both lie over the blue frame.
    // Column 3 and column 60 are outside and stay red, as the right edge is exclusive.
    ExpectShown(window, {{3, 10, kRed},
                         {4, 2, kWhite},
                         {11, 9, kWhite},
                         {12, 2, kGrey},
                         {4, 10, kGrey},
                         {12, 10, kWhite},
                         {36, 12, kGrey},
                         {44, 12, kWhite},
                         {51, 41, kGrey},
                         {59, 41, kWhite},
                         {60, 41, kRed}});
}

TEST_P(FramesOnScreenTest, AFrameWithAlphaIsDrawnOverTheGridTheRevealPaints) {
    const Window window = MakeWindow(64, 48);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    // Fully transparent: what shows is what the reveal painted.
    const auto frame =
        UniformFrame(qrvmediatypes::kPixelFormat_BGRA_4444_8u, 32, 16, {0, 0, 255, 0});
    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession session(surface);
        // Has to come before the frame: it paints the bands and the grid that the transparent
        // picture is then laid over.
        LP::ClearSurfaceIfFrameRevealsAlpha(session, frame, kWhole, kWhole, kRed, true,
                                            qrvmediatypes::kRenderQuality_High, false);
        session.DrawVideoFrame(frame, kWhole, LP::kFieldDisplay_BothFields,
                               qrvmediatypes::kRenderQuality_High, kWhole, kRed, nullptr);
    });
    Settle(surface);
    // The picture covers rows 8 to 39 and its grid starts at its own corner, so 0, 8 is light
    // while 8, 8 and 0, 16 are one cell on and dark. The frame's own colour is red, so a picture
    // drawn as opaque would be noticed.
    ExpectShown(window,
                {{10, 7, kRed}, {0, 8, kWhite}, {8, 8, kGrey}, {0, 16, kGrey}, {10, 40, kRed}});
}

TEST_P(FramesOnScreenTest, WithoutAGridALetterboxedPictureIsUnderlaidWithBlack) {
    const Window window = MakeWindow(64, 48);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    const auto frame =
        UniformFrame(qrvmediatypes::kPixelFormat_BGRA_4444_8u, 32, 16, {0, 0, 255, 0});
    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession session(surface);
        // With the grid switched off and no frame drawn afterwards, the pixels show the underlay
        // itself.
        LP::ClearSurfaceIfFrameRevealsAlpha(session, frame, kWhole, kWhole, kRed, false,
                                            qrvmediatypes::kRenderQuality_High, true);
    });
    Settle(surface);
    // The points 0, 8 and 8, 8 would be white and grey with a grid. Here both are black, and the
    // band above keeps the surrounding red.
    ExpectShown(window, {{10, 7, kRed}, {0, 8, kBlack}, {8, 8, kBlack}});
}

}  // namespace
