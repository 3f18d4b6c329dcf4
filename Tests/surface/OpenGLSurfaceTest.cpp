// The OpenGL surface read back from the test server. GoogleTest and GLEW
// come before the X headers.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <boost/make_shared.hpp>
#include <limits>
#include <vector>

#include "FK/PlatformWindowManager.h"
#include "ZL/Exception.h"
#include "display/FrameDisplay.h"
#include "support/FakeDevices.h"
#include "support/HostDisplay.h"
#include "support/TestFrames.h"
#include "surface/IFullScreenSurface.h"
#include "surface/IWeakReferenceCapable.h"
#include "surface/OpenGLContext.h"
#include "surface/OpenGLSurface.h"
#include "system/XConnection.h"

namespace {

using Colour = ZL::ParamColor<unsigned long>;
using Rect = ZL::ParamRect<CRect>;

// Runs an OpenGL surface through drawing passes and checks the result in two places: the pixels
// the X server shows in the host's window, and the calls that reach a recording frame display. The
// fixture hands the recorder to the surface through the setup's factory. Frames queued after
// BeginDrawing reach it in batches, while the surface draws fills and debug text itself. A window
// has to be registered with the window manager before a surface can be made for it, and the
// library's connection is synced before the host reads pixels.
constexpr Colour kRed = Colour::FromBytes(255, 0, 0, 255);
constexpr Colour kBlue = Colour::FromBytes(0, 0, 255, 255);
constexpr unsigned kShaderMask = 2 | 4 | 8;
constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 48;
const ZL::ParamRect<float> kWholeFrame(0, 0, 1, 1);

// Notes each batch it is handed (the ids of its frames) and the colour of
// the back buffer's centre at that moment, then empties the batch as a
// display that drew it does.
class RecordingFrameDisplay : public LP::BaseFrameDisplay {
public:
    // Serves both lists below. For frames handed over ahead the centre stays zero, since nothing
    // is read back then.
    struct Batch {
        std::vector<int> frameIds;
        Rect viewport;
        unsigned char centre[4];
    };

    // Reports nothing freed; the tests look only at the amounts that were asked for.
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override {
        purges.push_back(bytes);
        return 0;
    }
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() const override {
        // One format is enough to make the list non-empty, so an empty answer after
        // ReleaseResources must come from the surface and not from this display.
        return {qrvmediatypes::kPixelFormat_BGRA_4444_8u};
    }
    void RequireDrawable(const ZL::InterfaceRef<FK::IVideoFrame>&) const override {}
    void ConvertAhead(const LP::FrameDrawRequest& request, Rect viewport,
                      bool replacesWaiting) override {
        aheads.push_back({{lptest::TestFrame::IdOf(request.frame)}, viewport, {}});
        aheadsReplacing += replacesWaiting ? 1 : 0;
    }
    void DrawFrames(std::vector<LP::FrameDrawRequest>& requests, Rect viewport) override {
        // Raises before anything is recorded or cleared, so the requests are still in the caller's
        // batch and dropping them is left to the surface.
        if (raiseOnDraw) throw ZL::NullInterfaceException();
        Batch batch{{}, viewport, {}};
        for (const auto& request : requests)
            batch.frameIds.push_back(lptest::TestFrame::IdOf(request.frame));
        // Reads the current context's back buffer, at 32, 24 for the usual 64 x 48 window. The
        // colour found tells which fill had been drawn by the time this batch arrived.
        glReadPixels(viewport.Width() / 2, viewport.Height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     batch.centre);
        batches.push_back(batch);
        // Clearing drops the requests' references to their frames, which the tests follow through
        // TestFrame::Alive.
        requests.clear();
    }
    // A display without a checkerboard program.
    bool DrawCheckerboard(Rect, Rect, int, ZL::ParamColor<unsigned long>,
                          ZL::ParamColor<unsigned long>) override {
        return false;
    }

    std::vector<Batch> batches;
    // Requests handed over ahead, with the viewport they came with.
    std::vector<Batch> aheads;
    // How many of the calls in aheads asked to replace what was waiting.
    int aheadsReplacing = 0;
    std::vector<std::uint64_t> purges;
    // Every batch raises, as a display meeting a frame it cannot read.
    bool raiseOnDraw = false;
};

class OpenGLSurfaceTest : public ::testing::Test {
protected:
    // A surface on a new mapped host window of kWidth x kHeight.
    ZL::InterfaceRef<ISurface> MakeSurface(unsigned width = kWidth, unsigned height = kHeight,
                                           const boost::shared_ptr<DK::Device>& device = nullptr) {
        // A second call replaces mWindow, and ExpectShown reads from the latest one. A test with
        // two surfaces has to save the first id itself.
        mWindow = mHost.CreateWindow(0, 0, width, height);
        // The dependency must exist before Create, which gives no surface for an unregistered
        // window. The surface then adds one of its own.
        FK::PlatformWindowManager::Register(mWindow);
        mRegistered.push_back(mWindow);
        return LP::OpenGLSurface::Create(mWindow, device, SurfaceSetup());
    }

    // The frame is a temporary, so after this call the queued request holds the only lasting
    // reference to it. That lets Alive() == 0 prove that the request is gone.
    static void Queue(const ZL::InterfaceRef<ISurfacePrivate>& drawing, int id) {
        drawing->DrawVideoFrame(lptest::TestFrame::Make(id), kWholeFrame,
                                LP::kFieldDisplay_BothFields, qrvmediatypes::kRenderQuality_High,
                                kWholeFrame, kBlue, nullptr);
    }

    LP::OpenGLSurfaceSetup SurfaceSetup() {
        LP::OpenGLSurfaceSetup setup;
        setup.capabilities = kShaderMask;
        // Ignores its arguments and hands the same recorder to each surface of a test, so the
        // fixture can still read it after a surface has released its resources.
        setup.makeFrameDisplay = [this](const auto&, const auto&) {
            return mDisplay;
        };
        return setup;
    }

    // One complete pass with a single fill. An empty rectangle stands for the whole window.
    void Fill(const ZL::InterfaceRef<ISurface>& surface, Colour colour, Rect rect) {
        ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
        drawing->BeginDrawing();
        drawing->DrawFilledRectangle(colour, rect);
        drawing->EndDrawing();
        glFinish();
        // Shown on the library's connection before the host reads on its own.
        lpsys::SyncX();
    }

    void ExpectShown(int x, int y, Colour colour) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        const auto shown = mHost.ReadPixel(mWindow, x, y);
        // Alpha is left out, as only the colour shown in the window matters here.
        EXPECT_EQ(shown.red, colour.Red());
        EXPECT_EQ(shown.green, colour.Green());
        EXPECT_EQ(shown.blue, colour.Blue());
    }

    // Unregistered at the end, so that a later test's window of the same id
    // starts unknown.
    void TearDown() override {
        // Takes back the one dependency MakeSurface or the test added per window, including
        // windows the host has already destroyed.
        for (Window window : mRegistered) FK::PlatformWindowManager::RemoveDependency(window);
    }

    // Surfaces are locals of the test bodies, so they are gone before TearDown runs and before
    // these members are destroyed.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
    Window mWindow = 0;
    std::vector<Window> mRegistered;
    boost::shared_ptr<RecordingFrameDisplay> mDisplay = boost::make_shared<RecordingFrameDisplay>();
};

TEST_F(OpenGLSurfaceTest, AnswersItsOwnInterfacesWithoutCountingReferences) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    auto* object = static_cast<LP::OpenGLSurface*>(surface.get());
    const std::int32_t count = object->ReferenceCount();
    struct Case {
        const char* name;
        ZL::ZLGUID id;
        void* expected;
    };
    // The object is cast to the interface before it becomes a void pointer, because base
    // subobjects may lie at different addresses and the comparison below is exact.
    const Case cases[] = {
        {"class identifier", LP::OpenGLSurface::kInterfaceID, static_cast<ISurface*>(object)},
        {"ISurface", ISurface::kInterfaceID, static_cast<ISurface*>(object)},
        {"ISurfacePrivate", ISurfacePrivate::kInterfaceID, static_cast<ISurfacePrivate*>(object)},
        {"IFullScreenSurface", IFullScreenSurface::kInterfaceID, nullptr},
        {"IWeakReferenceCapable", IWeakReferenceCapable::kInterfaceID, nullptr},
        {"a frame's interface", FK::IVideoFrame::kInterfaceID, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null marker, so a null result proves that QueryInterface cleared the
        // pointer for an unknown interface.
        void* out = reinterpret_cast<void*>(1);
        const std::int32_t result = surface->QueryInterface(c.id, &out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(result, c.expected ? ZL::kResultOK : ZL::kResultNoInterface);
        // The count is the same after a successful answer, so the pointer is borrowed and must not
        // be released by the caller.
        EXPECT_EQ(object->ReferenceCount(), count);
    }
    EXPECT_EQ(surface->GetUnknown(), static_cast<ISurface*>(object));
}

TEST_F(OpenGLSurfaceTest, FillsReachTheWindowOnlyInsideTheRectangle) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetDisplaySize(), Rect(0, 0, kWidth, kHeight));

    Fill(surface, kRed, Rect());
    // The four corners show that the empty rectangle reached the outermost pixels on all sides.
    for (auto [x, y] :
         {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        ExpectShown(x, y, kRed);

    // Reaches past the left and bottom edges: only the inside is filled.
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    drawing->BeginDrawing();
    // The whole window is painted again because the swap that ended the last pass left the back
    // buffer undefined.
    drawing->DrawFilledRectangle(kRed, Rect());
    // Cut to the window this covers x 0 to 29 and y 20 to 47, as the right and bottom edges are
    // exclusive. Rows count from the top: window row 20 is GL row 48 - 1 - 20 = 27, so a missed
    // flip would show in the checks at rows 19 and 20.
    drawing->DrawFilledRectangle(kBlue, Rect(-10, 20, 30, 100));
    drawing->EndDrawing();
    glFinish();
    ExpectShown(0, 20, kBlue);
    ExpectShown(29, kHeight - 1, kBlue);
    ExpectShown(30, 20, kRed);
    ExpectShown(0, 19, kRed);
}

TEST_F(OpenGLSurfaceTest, QueuedFramesAreFlushedBeforeEachFillAndAtTheEnd) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    auto queue = [&](int id) {
        Queue(drawing, id);
    };

    drawing->BeginDrawing();
    queue(1);
    queue(2);
    queue(3);
    EXPECT_TRUE(mDisplay->batches.empty()) << "nothing is drawn before the pass ends";
    drawing->EndDrawing();
    ASSERT_EQ(mDisplay->batches.size(), 1u);
    EXPECT_EQ(mDisplay->batches[0].frameIds, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mDisplay->batches[0].viewport, Rect(0, 0, kWidth, kHeight));

    mDisplay->batches.clear();
    drawing->BeginDrawing();
    // Nothing is queued yet, so this fill causes no batch. The red fill first flushes frame 4 and
    // then paints, and EndDrawing flushes frame 5, which makes two batches in all.
    drawing->DrawFilledRectangle(kBlue, Rect());
    queue(4);
    drawing->DrawFilledRectangle(kRed, Rect());
    queue(5);
    drawing->EndDrawing();
    ASSERT_EQ(mDisplay->batches.size(), 2u);
    EXPECT_EQ(mDisplay->batches[0].frameIds, std::vector<int>{4});
    EXPECT_EQ(mDisplay->batches[1].frameIds, std::vector<int>{5});
    // Index 2 is the blue byte and index 0 the red one, as the centre is read as RGBA.
    EXPECT_EQ(mDisplay->batches[0].centre[2], 255) << "the first frame goes over the blue fill";
    EXPECT_EQ(mDisplay->batches[1].centre[0], 255) << "the red fill lies between the frames";
    EXPECT_EQ(lptest::TestFrame::Alive(), 0) << "drawn requests release their frames";
}

TEST_F(OpenGLSurfaceTest, DebugTextIsWhiteOverADarkShadowInsideItsArea) {
    // The layout fits 21 lines into the height: a tall area gives glyphs
    // large enough to have solid white insides.
    constexpr int kTextWidth = 600;
    constexpr int kTextHeight = 1000;
    const Rect area(50, 40, 550, 960);
    const auto surface = MakeSurface(kTextWidth, kTextHeight);
    ASSERT_TRUE(surface);
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    drawing->BeginDrawing();
    drawing->DrawFilledRectangle(kBlue, Rect());
    drawing->DrawDebugText("MW\nWM", area);
    std::vector<unsigned char> pixels(kTextWidth * kTextHeight * 4);
    // Read inside the pass, since EndDrawing swaps and the back buffer is undefined after that.
    // Rows of 600 * 4 = 2400 bytes meet the default pack alignment of 4, so they lie in the vector
    // without gaps.
    glReadPixels(0, 0, kTextWidth, kTextHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    drawing->EndDrawing();

    int white = 0;
    int shadow = 0;
    int outside = 0;
    for (int row = 0; row < kTextHeight; ++row) {
        for (int x = 0; x < kTextWidth; ++x) {
            const unsigned char* p = &pixels[(row * kTextWidth + x) * 4];
            // GL delivers the bottom row first, while the area counts from the top: row 0 is y
            // 999.
            const int y = kTextHeight - 1 - row;
            const bool inArea =
                x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            // Exactly the blue of the fill; one changed channel value already counts as drawn on.
            const bool untouched = p[0] == 0 && p[1] == 0 && p[2] == 255;
            if (!inArea && !untouched) ++outside;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
            // The limit of 40 lets a shadow that is not fully black count, while the blue
            // background fails it on its third byte. Blended glyph edges may fall into neither
            // count, so the checks below ask only for a minimum.
            if (p[0] < 40 && p[1] < 40 && p[2] < 40) ++shadow;
        }
    }
    EXPECT_GT(white, 20) << "glyph pixels";
    EXPECT_GT(shadow, 20) << "shadow pixels";
    EXPECT_EQ(outside, 0) << "pixels changed outside the text area";
}

TEST_F(OpenGLSurfaceTest, FollowsTheWindowSizeAtUpdateWindow) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    XResizeWindow(mHost.Get(), mWindow, 100, 30);
    XSync(mHost.Get(), False);
    // The size is kept from the last look at the window, so a resize changes nothing until
    // UpdateWindow is called.
    EXPECT_EQ(surface->GetDisplaySize(), Rect(0, 0, kWidth, kHeight));
    surface->UpdateWindow();
    EXPECT_EQ(surface->GetDisplaySize(), Rect(0, 0, 100, 30));
    EXPECT_FLOAT_EQ(surface->GetDisplayScaleFactor(), 1.0f);
}

TEST_F(OpenGLSurfaceTest, HandedOverFramesReachTheDisplayWithTheWindowsCurrentArea) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    LP::FrameDrawRequest request;
    request.frame = lptest::TestFrame::Make(7);
    // No BeginDrawing comes first: frames are handed over outside a pass, and the viewport is the
    // size the surface knows at that moment.
    drawing->ConvertAhead(request, true);
    XResizeWindow(mHost.Get(), mWindow, 100, 30);
    XSync(mHost.Get(), False);
    surface->UpdateWindow();
    request.frame = lptest::TestFrame::Make(8);
    drawing->ConvertAhead(request, false);
    drawing->ReleaseResources();
    // The display is let go by now, so this third call must not reach the recorder.
    drawing->ConvertAhead(request, false);

    ASSERT_EQ(mDisplay->aheads.size(), 2u) << "nothing is handed over after the release";
    EXPECT_EQ(mDisplay->aheads[0].frameIds, std::vector<int>{7});
    EXPECT_EQ(mDisplay->aheads[0].viewport, Rect(0, 0, kWidth, kHeight));
    EXPECT_EQ(mDisplay->aheads[1].frameIds, std::vector<int>{8});
    EXPECT_EQ(mDisplay->aheads[1].viewport, Rect(0, 0, 100, 30));
    // Only frame 7 was passed with true.
    EXPECT_EQ(mDisplay->aheadsReplacing, 1);
}

TEST_F(OpenGLSurfaceTest, ReleasedSurfaceIsInertAndLetsGoOfTheWindow) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    // One dependency is the fixture's and the other is the surface's own.
    EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(mWindow), 2);
    Fill(surface, kRed, Rect());
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    drawing->ReleaseResources();

    // Releasing asks the display once to purge, with the largest 64-bit value as the amount, so no
    // cache size can exceed it.
    EXPECT_EQ(mDisplay->purges,
              std::vector<std::uint64_t>{std::numeric_limits<std::uint64_t>::max()});
    EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(mWindow), 1);
    EXPECT_EQ(drawing->PurgeCachedMemory(1000), 0u);
    EXPECT_TRUE(surface->GetSupportedPixelFormats().empty());
    Fill(surface, kBlue, Rect());
    // Still red, so the blue pass after the release neither drew nor swapped.
    ExpectShown(kWidth / 2, kHeight / 2, kRed);
    // A second release must not take another dependency away: the one left belongs to the fixture.
    drawing->ReleaseResources();
    EXPECT_EQ(FK::PlatformWindowManager::GetDependencyCount(mWindow), 1);
}

TEST_F(OpenGLSurfaceTest, SurfaceOfADestroyedWindowDrawsIntoNoOtherWindow) {
    const auto survivor = MakeSurface();
    const Window survivorWindow = mWindow;
    const auto doomed = MakeSurface();
    ASSERT_TRUE(survivor && doomed);
    mHost.Destroy(mWindow);
    // ExpectShown reads from mWindow, which MakeSurface had moved on to the doomed window.
    mWindow = survivorWindow;

    // The survivor's context is current when the doomed surface draws; what
    // the doomed one drew would show at the survivor's next swap.
    Fill(survivor, kRed, Rect());
    Fill(doomed, kBlue, Rect());
    doomed->UpdateWindow();
    Fill(doomed, kBlue, Rect(2, 2, 10, 10));
    // A small fill whose swap brings the survivor's back buffer into view. The point 5, 5 lies
    // outside this fill but inside the doomed surface's 2 to 10 square, so stray blue would show
    // there.
    Fill(survivor, kRed, Rect(0, 0, 4, 4));
    ExpectShown(1, 1, kRed);
    ExpectShown(5, 5, kRed);
    ExpectShown(kWidth / 2, kHeight / 2, kRed);
}

TEST_F(OpenGLSurfaceTest, FramesForADestroyedWindowAreDroppedNotHeld) {
    const auto surface = MakeSurface();
    ASSERT_TRUE(surface);
    mHost.Destroy(mWindow);
    surface->UpdateWindow();
    // An empty size is how the surface reports that its window is gone.
    ASSERT_TRUE(surface->GetDisplaySize().IsEmpty());
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    // Several passes, because frames that were held back would pile up and leave Alive() at 3.
    for (int pass = 0; pass < 3; ++pass) {
        drawing->BeginDrawing();
        Queue(drawing, pass);
        drawing->EndDrawing();
    }
    EXPECT_TRUE(mDisplay->batches.empty());
    EXPECT_EQ(lptest::TestFrame::Alive(), 0);
}

// The access BeginDrawing takes is given back however the pass ends: with
// the resources released inside it, or with a batch that raises (which is
// then dropped, so the next pass does not raise again).
TEST_F(OpenGLSurfaceTest, APassAlwaysGivesTheDeviceBack) {
    const auto device = dktest::MakeDevice(dktest::OpenCLGPU());
    {
        SCOPED_TRACE("resources released inside the pass");
        const auto surface = MakeSurface(kWidth, kHeight, device);
        ASSERT_TRUE(surface);
        ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
        drawing->BeginDrawing();
        // Released between begin and end, so EndDrawing has no resources left and must still give
        // back the exclusive access.
        drawing->ReleaseResources();
        drawing->EndDrawing();
        EXPECT_FALSE(device->HoldsExclusiveAccess());
    }
    {
        SCOPED_TRACE("a batch that raises");
        const auto surface = MakeSurface(kWidth, kHeight, device);
        ASSERT_TRUE(surface);
        ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
        mDisplay->raiseOnDraw = true;
        drawing->BeginDrawing();
        Queue(drawing, 1);
        EXPECT_THROW(drawing->EndDrawing(), ZL::NullInterfaceException);
        EXPECT_FALSE(device->HoldsExclusiveAccess());
        EXPECT_EQ(lptest::TestFrame::Alive(), 0);
        // raiseOnDraw is still set, so a pass that does not throw proves that the failed batch
        // left the queue and that an empty queue does not call the display.
        drawing->BeginDrawing();
        EXPECT_NO_THROW(drawing->EndDrawing());
        EXPECT_FALSE(device->HoldsExclusiveAccess());
    }
}

TEST_F(OpenGLSurfaceTest, AnUnmappedWindowHasItsSizeAndShowsTheFirstPassAfterMapping) {
    // The last argument leaves the window unmapped, which MakeSurface cannot do, so its
    // registration steps are repeated here.
    mWindow = mHost.CreateWindow(0, 0, kWidth, kHeight, false);
    FK::PlatformWindowManager::Register(mWindow);
    mRegistered.push_back(mWindow);
    const auto surface = LP::OpenGLSurface::Create(mWindow, nullptr, SurfaceSetup());
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->GetDisplaySize(), Rect(0, 0, kWidth, kHeight));
    // Nothing can be seen of this pass; it only has to run without harm. The later check expects
    // red, so blue left over from here would fail it.
    Fill(surface, kBlue, Rect());

    XMapWindow(mHost.Get(), mWindow);
    XSync(mHost.Get(), False);
    Fill(surface, kRed, Rect());
    ExpectShown(kWidth / 2, kHeight / 2, kRed);
}

TEST_F(OpenGLSurfaceTest, WindowWithoutADependencyGivesNoSurface) {
    // Never registered, and so not added to mRegistered either: there is no dependency for
    // TearDown to remove.
    const Window unregistered = mHost.CreateWindow(0, 0, 8, 8);
    EXPECT_FALSE(LP::OpenGLSurface::Create(unregistered, nullptr, SurfaceSetup()));
    // Window 0 gives no surface, unlike OpenGLContext, which makes a window of its own for it.
    EXPECT_FALSE(LP::OpenGLSurface::Create(0, nullptr, SurfaceSetup()));
}

}  // namespace
