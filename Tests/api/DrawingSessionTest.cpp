// Drawing through the started library, read back from the test server.
#include "ZL/Exception.h"
#include "api/StartedLibrary.h"
#include "support/TestFrames.h"

namespace {

using lptest::Colour;
using lptest::Rect;

constexpr lptest::Colour kRed = lptest::Colour::FromBytes(255, 0, 0, 255);
constexpr lptest::Colour kGreen = lptest::Colour::FromBytes(0, 255, 0, 255);
constexpr lptest::Colour kBlack;
const ZL::ParamRect<float> kWholeFrame(0, 0, 1, 1);

class DrawingSessionTest : public lptest::StartedLibrary {};

TEST_F(DrawingSessionTest, NestedSessionsPresentOnceWhenTheOuterOneEnds) {
    const Window window = MakeWindow();
    const auto surface = LP::CreateLumenpane(window, nullptr);
    LP::ClearSurfaceAsync(surface, kGreen);
    Settle(surface);
    ExpectShown(window, 5, 5, kGreen);

    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession outer(surface);
        {
            LP::DrawingSession inner(surface);
            inner.DrawFilledRectangle(kRed, Rect());
        }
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
    ExpectShown(window, 79, 39, kRed);

    // Without a frame only the background is drawn: green bands beside the
    // destination, black inside it.
    LP::DrawVideoFrameAsync(surface, nullptr, kWholeFrame, LP::kFieldDisplay_BothFields,
                            qrvmediatypes::kRenderQuality_High, {0.25f, 0, 0.75f, 1}, kGreen,
                            nullptr);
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
    Settle(surface);
    ExpectShown(window, 5, 5, kGreen);
}

}  // namespace
