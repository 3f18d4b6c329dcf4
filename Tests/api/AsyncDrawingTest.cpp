// Asynchronous clears and frame draws, and drawing sessions, against
// recording surfaces.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "api/Lumenpane.h"
#include "support/ExecutorControl.h"
#include "support/RecordingSurface.h"
#include "support/TestFrames.h"
#include "support/WaitUntil.h"
#include "surface/CallOnDisplayThread.h"
#include "surface/ProxySurface.h"

namespace {

using Colour = ZL::ParamColor<unsigned long>;
using Calls = std::vector<std::string>;

// Posts clears and frame draws to a test display thread and compares the calls that recording
// surfaces write into a SurfaceLog. Most tests hold the thread with a BusyExecutor so that
// requests pile up, let it go at the end of a block, and call Drain before reading the log.
// Between them they pin down which requests are merged, which wait, who holds references
// meanwhile, and what happens to surfaces that are foreign, released or left without a running
// thread.
constexpr Colour kRed = Colour::FromBytes(255, 0, 0, 255);
const ZL::ParamRect<float> kWholeFrame(0, 0, 1, 1);

class AsyncDrawingTest : public ::testing::Test {
protected:
    ZL::InterfaceRef<ISurface> MakeSurface(const std::shared_ptr<lptest::SurfaceLog>& log) {
        return lptest::RecordingSurface::Make(mExecutor, log);
    }

    // The frame is a temporary, so after the call only the library can still hold it. That is what
    // lets TestFrame::Alive count the frames waiting in a queue.
    void DrawAsync(const ZL::InterfaceRef<ISurface>& surface, int frameId,
                   ZL::ParamRect<float> source = kWholeFrame) {
        LP::DrawVideoFrameAsync(surface, lptest::TestFrame::Make(frameId), source,
                                LP::kFieldDisplay_BothFields, qrvmediatypes::kRenderQuality_High,
                                kWholeFrame, kRed, nullptr);
    }

    // Acts as a fence: the empty task runs behind the work already posted, so once it has returned
    // the log can be compared.
    void Drain() {
        lptest::RunOn(mExecutor, [] {});
    }

    std::shared_ptr<lptest::SurfaceLog> mLog = std::make_shared<lptest::SurfaceLog>();
    // After the log: posted work that holds surfaces ends before the log goes.
    lptest::TestDisplayThread mDisplayThread;
    // Taken from mDisplayThread, so it must stay declared after it: members are initialised in the
    // order of declaration.
    qrvcore::threads::AsyncThreadedExecutorPtr mExecutor = mDisplayThread.Executor();
};

// Before each frame the display thread paints what the 16 x 16 test frame
// leaves of the 400 x 300 surface: red side bands, black under the picture
// (the frame's format has alpha).
const Calls kRevealFills = {"fill ff0000ff 0 0 50 300", "fill ff0000ff 350 0 400 300",
                            "fill 0 50 0 350 300"};

// The full pass of one asynchronous draw, six entries: begin, the three reveal fills, the frame
// with its surrounding colour, and end.
const Calls kOneFrame(int id) {
    Calls calls = {"begin"};
    calls.insert(calls.end(), kRevealFills.begin(), kRevealFills.end());
    calls.push_back("frame " + std::to_string(id) + " ff0000ff");
    calls.push_back("end");
    return calls;
}

TEST_F(AsyncDrawingTest, RequestsMadeWhileTheThreadIsBusyDrawOnlyTheNewest) {
    const auto surface = MakeSurface(mLog);
    {
        lptest::BusyExecutor busy(mExecutor);
        DrawAsync(surface, 1);
        DrawAsync(surface, 2);
        DrawAsync(surface, 3);
        // Checked while the thread is still held, so frames 1 and 2 must have been let go by the
        // requests that replaced them, not by drawing.
        EXPECT_EQ(lptest::TestFrame::Alive(), 1) << "superseded frames are released at once";
    }
    Drain();
    EXPECT_EQ(mLog->Calls(), kOneFrame(3));
    EXPECT_EQ(lptest::TestFrame::Alive(), 0);
}

TEST_F(AsyncDrawingTest, EveryRequestIsHandedAheadSayingWhetherItReplacedAWaitingOne) {
    const auto surface = MakeSurface(mLog);
    {
        lptest::BusyExecutor busy(mExecutor);
        DrawAsync(surface, 1);
        DrawAsync(surface, 2);
    }
    Drain();
    DrawAsync(surface, 3);
    Drain();
    // Frame 2 arrives while 1 still waits and so replaces it. Both are announced although only 2
    // is drawn.
    EXPECT_EQ(mLog->aheads, (Calls{"1", "2 replaces", "3"}))
        << "3 came after 2 was drawn: 2 was not replaced";
}

TEST_F(AsyncDrawingTest, EachSurfaceDrawsItsOwnNewestFrame) {
    auto otherLog = std::make_shared<lptest::SurfaceLog>();
    const auto first = MakeSurface(mLog);
    const auto second = MakeSurface(otherLog);
    {
        // The requests are interleaved as 1, 10, 2, 20, so a single waiting slot shared by the
        // surfaces would lose frame 2.
        lptest::BusyExecutor busy(mExecutor);
        DrawAsync(first, 1);
        DrawAsync(second, 10);
        DrawAsync(first, 2);
        DrawAsync(second, 20);
    }
    Drain();
    EXPECT_EQ(mLog->Calls(), kOneFrame(2));
    EXPECT_EQ(otherLog->Calls(), kOneFrame(20));
}

TEST_F(AsyncDrawingTest, AnEmptySourceQueuesNothingAndLeavesTheWaitingFrame) {
    const auto surface = MakeSurface(mLog);
    {
        lptest::BusyExecutor busy(mExecutor);
        DrawAsync(surface, 1);
        // Left equals right here, and top equals bottom in the next call: one source has no width,
        // the other no height. Neither may push out frame 1.
        DrawAsync(surface, 2, {0.5f, 0, 0.5f, 1});
        DrawAsync(surface, 3, {0, 0.25f, 1, 0.25f});
    }
    Drain();
    EXPECT_EQ(mLog->Calls(), kOneFrame(1));
}

TEST_F(AsyncDrawingTest, AClearIsPresentedBeforeTheFrameThatFollows) {
    const auto surface = MakeSurface(mLog);
    LP::ClearSurfaceAsync(surface, kRed);
    DrawAsync(surface, 5);
    Drain();
    // The clear is a pass of its own, recorded as a fill with an empty rectangle, and is not
    // folded into the frame's pass.
    EXPECT_EQ(mLog->Calls(),
              (Calls{"begin", "fill ff0000ff 0 0 0 0", "end", "begin", kRevealFills[0],
                     kRevealFills[1], kRevealFills[2], "frame 5 ff0000ff", "end"}));
}

TEST_F(AsyncDrawingTest, OnTheDisplayThreadDrawingHappensBeforeTheCallReturns) {
    const auto surface = MakeSurface(mLog);
    // The checks sit inside the task, so they see the log before control returns to the executor.
    // Work that was merely queued would not show up yet.
    lptest::RunOn(mExecutor, [&] {
        DrawAsync(surface, 4);
        EXPECT_EQ(mLog->Calls(), kOneFrame(4));
        LP::ClearSurfaceAsync(surface, kRed);
        // The clear adds begin, fill and end to the six entries of the frame: nine in all.
        EXPECT_EQ(mLog->Calls().size(), kOneFrame(4).size() + 3);
    });
}

TEST_F(AsyncDrawingTest, ASurfaceReleasedWhileARequestWaitsIsDrawnOnceThenFreed) {
    auto surface = MakeSurface(mLog);
    {
        lptest::BusyExecutor busy(mExecutor);
        DrawAsync(surface, 1);
        // The waiting draw now holds the last reference, so the surface must outlive the host's
        // release and go only after its frame is drawn.
        surface.reset();
        EXPECT_FALSE(mLog->destroyed);
    }
    Drain();
    EXPECT_EQ(mLog->Calls(), kOneFrame(1));
    EXPECT_TRUE(mLog->destroyed);
}

// An object that is a surface to the host but not one of the library's.
class ForeignSurface : public ZL::CountedObject<ISurface> {
public:
    qrvcore::threads::AsyncThreadedExecutorPtr GetExecutor() override { return nullptr; }
    ZL::ParamRect<CRect> GetDisplaySize() override { return {}; }
    float GetDisplayScaleFactor() override { return 1.0f; }
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() override { return {}; }
    boost::shared_ptr<DK::Device> GetDevice() override { return nullptr; }
    void UpdateWindow() override {}
};

TEST_F(AsyncDrawingTest, SurfacesThatAreNotTheLibrarysAreRefused) {
    const ZL::InterfaceRef<ISurface> foreign(new ForeignSurface);
    // Both kinds fail with the same exception, in asynchronous calls as well as in the constructor
    // of a session.
    for (const auto& surface : {ZL::InterfaceRef<ISurface>(), foreign}) {
        SCOPED_TRACE(surface ? "a foreign surface" : "a null surface");
        EXPECT_THROW(LP::ClearSurfaceAsync(surface, kRed), ZL::NullInterfaceException);
        EXPECT_THROW(DrawAsync(surface, 1), ZL::NullInterfaceException);
        EXPECT_THROW(LP::DrawingSession session(surface), ZL::NullInterfaceException);
    }
    // The frames made for the refused draws must not be kept anywhere.
    EXPECT_EQ(lptest::TestFrame::Alive(), 0);
    EXPECT_EQ(static_cast<ForeignSurface*>(foreign.get())->ReferenceCount(), 1)
        << "a refused session gives its reference back";
}

TEST_F(AsyncDrawingTest, ASessionForwardsItsCallsInOrderAndGivesItsSurfaceOut) {
    const auto surface = MakeSurface(mLog);
    auto* object = static_cast<lptest::RecordingSurface*>(surface.get());
    {
        LP::DrawingSession session(surface);
        // The count goes from 1 to 2 for the session's own reference and to 3 for the one
        // GetSurface hands out. Both end with the block, which leaves 1.
        EXPECT_EQ(object->ReferenceCount(), 2);
        const auto given = session.GetSurface();
        EXPECT_EQ(given, surface);
        EXPECT_EQ(object->ReferenceCount(), 3);
        // A session draws just what it is told: no reveal fills precede frame 8 in the log, unlike
        // in an asynchronous draw.
        session.DrawVideoFrame(lptest::TestFrame::Make(8), kWholeFrame,
                               LP::kFieldDisplay_FirstField, qrvmediatypes::kRenderQuality_Low,
                               kWholeFrame, kRed, nullptr);
        session.DrawFilledRectangle(kRed, {1, 2, 3, 4});
        session.DrawDebugText("a\nb", {});
    }
    EXPECT_EQ(object->ReferenceCount(), 1);
    EXPECT_EQ(mLog->Calls(),
              (Calls{"begin", "frame 8 ff0000ff", "fill ff0000ff 1 2 3 4", "text a\nb", "end"}));
}

// Clears are not coalesced: a host thread that posts more than the display
// thread has run waits at the bound instead of queueing without end, and
// every clear is drawn.
TEST_F(AsyncDrawingTest, AHostThreadPostingPastTheBoundWaitsAndEveryClearIsDrawn) {
    const auto surface = MakeSurface(mLog);
    // Three times the bound, so the host cannot finish while the display thread is held.
    const int total = 3 * static_cast<int>(LP::kDisplayWorkBound);
    std::atomic<int> posted{0};
    {
        lptest::BusyExecutor busy(mExecutor);
        std::thread host([&] {
            for (int i = 0; i < total; ++i) {
                LP::ClearSurfaceAsync(surface, kRed);
                // Counted after the call returns, so a clear whose call is still waiting is not
                // included.
                ++posted;
            }
        });
        EXPECT_TRUE(
            lptest::WaitUntil([&] { return posted == static_cast<int>(LP::kDisplayWorkBound); },
                              std::chrono::seconds(10)));
        // Reaching the bound does not show that the host stopped there. The pause gives a host
        // that is not held back time to post more.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(posted, static_cast<int>(LP::kDisplayWorkBound)) << "posted past the bound";
        // The thread has to be released before the join: the host is waiting for room in the queue
        // and would otherwise never end.
        busy.Release();
        host.join();
    }
    Drain();
    const Calls calls = mLog->Calls();
    // Each clear leaves one such fill, so the count shows that waiting at the bound lost none and
    // merged none.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fill ff0000ff 0 0 0 0"), total);
}

// Clears and the creation waiting for a surface the host has released hold
// no reference to it and are dropped.
TEST_F(AsyncDrawingTest, WaitingClearsOfAReleasedSurfaceAreDropped) {
    int factoryRuns = 0;
    {
        lptest::BusyExecutor busy(mExecutor);
        auto surface = LP::ProxySurface::Create(mExecutor, nullptr, -1, [&] {
            // Creation is left to the display thread, which is held here, so this stays 0 unless
            // the dropped creation runs after all.
            ++factoryRuns;
            return MakeSurface(mLog);
        });
        // Fetched while the surface is alive. Afterwards a failed LockRef shows that the surface
        // is gone even though work for it still waits.
        const auto broker = ZL::InterfaceRef<IWeakReferenceCapable>(surface)->GetReferenceBroker();
        for (int i = 0; i < 3; ++i) LP::ClearSurfaceAsync(surface, kRed);
        surface.reset();
        EXPECT_FALSE(ZL::InterfaceRef<ISurface>(broker->LockRef()));
    }
    Drain();
    EXPECT_EQ(factoryRuns, 0);
    EXPECT_TRUE(mLog->Calls().empty());
}

// After the display thread has stopped, requests are refused and hold
// nothing: the frame goes back to the host.
TEST_F(AsyncDrawingTest, RequestsAfterTheDisplayThreadStoppedHoldNothing) {
    const auto surface = MakeSurface(mLog);
    mExecutor->Stop();
    // Waits until the thread has really finished, so the requests below meet a stopped executor
    // and not one that is stopping.
    mExecutor->WaitForCompletion();
    DrawAsync(surface, 1);
    LP::ClearSurfaceAsync(surface, kRed);
    EXPECT_EQ(lptest::TestFrame::Alive(), 0);
    // Only the test's own reference is left, so neither refused request kept one.
    EXPECT_EQ(static_cast<lptest::RecordingSurface*>(surface.get())->ReferenceCount(), 1);
}

}  // namespace
