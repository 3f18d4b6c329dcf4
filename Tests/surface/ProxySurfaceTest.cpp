// Proxy surfaces: interface answers, waiting for and posting to the display
// thread, nesting, background fills, the shown flag and destruction.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <future>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/ExecutorControl.h"
#include "support/RecordingSurface.h"
#include "support/TestFrames.h"
#include "support/WaitUntil.h"
#include "surface/OpenGLSurface.h"
#include "surface/ProxySurface.h"

namespace {

using Colour = ZL::ParamColor<unsigned long>;
using Rect = ZL::ParamRect<CRect>;
using Calls = std::vector<std::string>;

// Opaque red stands for the caller's background. The log prints it as ff0000ff and black as 0, so
// each recorded call shows which of the two was used.
constexpr Colour kRed = Colour::FromBytes(255, 0, 0, 255);
// Frame and destination rectangles are fractions of the whole, so 0 to 1 on both axes means all of
// it. On the 400 by 300 recording target, 0.25 across is column 100.
const ZL::ParamRect<float> kWholeFrame(0, 0, 1, 1);

// The test body runs on its own thread, while targets are made and drawn to on mDisplayThread. A
// test makes a proxy, calls it from either thread, lets posted work finish with Drain and then
// compares what the target wrote into mLog.
class ProxySurfaceTest : public ::testing::Test {
protected:
    // A proxy whose factory makes a recording target (counting its runs).
    ZL::InterfaceRef<ISurface> MakeProxy(int monitorIndex = -1) {
        // The default index -1 gives a proxy for a window, and 0 gives one for a monitor. The
        // factory captures this, so the fixture must outlive every run of it.
        return LP::ProxySurface::Create(mExecutor, nullptr, monitorIndex, [this] {
            ++mFactoryRuns;
            return lptest::RecordingSurface::Make(mExecutor, mLog);
        });
    }

    // Runs work on the display thread and waits for it.
    void OnDisplayThread(std::function<void()> work) { lptest::RunOn(mExecutor, work); }
    // An empty job is enough: once it has run, the work posted before it has had its turn. Call
    // this before reading the log for anything that was only posted.
    void Drain() {
        OnDisplayThread([] {});
    }

    // The tests also read the log after a target is gone, to learn whether and on which thread it
    // was destroyed, so it cannot be part of the target.
    std::shared_ptr<lptest::SurfaceLog> mLog = std::make_shared<lptest::SurfaceLog>();
    // After the log: posted work that holds surfaces ends before the log goes.
    lptest::TestDisplayThread mDisplayThread;
    qrvcore::threads::AsyncThreadedExecutorPtr mExecutor = mDisplayThread.Executor();
    // Atomic because the factory adds to it on the display thread while the test body reads it on
    // its own.
    std::atomic<int> mFactoryRuns{0};
};

TEST_F(ProxySurfaceTest, AnswersTheFullScreenInterfaceOnlyForAMonitor) {
    const auto windowProxy = MakeProxy(-1);
    const auto monitorProxy = MakeProxy(0);
    // The posted creation holds a reference until it has run.
    Drain();
    // The two flags are the expected answers, one for a proxy made with index -1 and one for index
    // 0.
    struct Case {
        const char* name;
        ZL::ZLGUID id;
        bool forWindow;
        bool forMonitor;
    };
    // Only the full-screen row differs between the two proxies. The last row is refused by both: a
    // proxy does not pass itself off as the class of a real surface.
    const Case cases[] = {
        {"class identifier", LP::ProxySurface::kInterfaceID, true, true},
        {"ISurface", ISurface::kInterfaceID, true, true},
        {"ISurfacePrivate", ISurfacePrivate::kInterfaceID, true, true},
        {"IWeakReferenceCapable", IWeakReferenceCapable::kInterfaceID, true, true},
        {"IFullScreenSurface", IFullScreenSurface::kInterfaceID, false, true},
        {"the OpenGL surface's class", LP::OpenGLSurface::kInterfaceID, false, false},
    };
    for (const auto& c : cases) {
        for (const auto& [proxy, answers] :
             {std::pair{windowProxy, c.forWindow}, std::pair{monitorProxy, c.forMonitor}}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (proxy == windowProxy ? " of a window" : " of a monitor"));
            auto* object = static_cast<LP::ProxySurface*>(proxy.get());
            // Taken just before the query and compared just after it. An unchanged count means the
            // returned pointer is borrowed, so the caller must not release it.
            const std::int32_t count = object->ReferenceCount();
            // Starts as a non-null value, so a refused query passes only if it writes null itself.
            void* out = reinterpret_cast<void*>(1);
            const std::int32_t result = proxy->QueryInterface(c.id, &out);
            EXPECT_EQ(result, answers ? ZL::kResultOK : ZL::kResultNoInterface);
            EXPECT_EQ(out != nullptr, answers);
            EXPECT_EQ(object->ReferenceCount(), count);
        }
    }
    // Asking for the class identifier has to give the very address that the ISurface reference
    // holds.
    void* primary = nullptr;
    monitorProxy->QueryInterface(LP::ProxySurface::kInterfaceID, &primary);
    EXPECT_EQ(primary, static_cast<void*>(monitorProxy.get()));
}

TEST_F(ProxySurfaceTest, WithoutATargetQueriesAnswerDefaultsAndDrawingDoesNothing) {
    // This factory runs and is counted but hands back an empty reference, so the proxy never gets
    // a target.
    const auto proxy = LP::ProxySurface::Create(mExecutor, nullptr, -1, [this] {
        ++mFactoryRuns;
        return ZL::InterfaceRef<ISurface>();
    });
    // These are the answers for a missing target: an empty rectangle, a scale of 1, no formats and
    // nothing purged. The recording target answers 400 by 300 and a scale of 2, so the two cannot
    // be confused.
    EXPECT_EQ(proxy->GetDisplaySize(), Rect());
    EXPECT_FLOAT_EQ(proxy->GetDisplayScaleFactor(), 1.0f);
    EXPECT_TRUE(proxy->GetSupportedPixelFormats().empty());
    ZL::InterfaceRef<ISurfacePrivate> drawing(proxy);
    EXPECT_EQ(drawing->PurgeCachedMemory(100), 0u);
    // There is no target to log anything here; the check is that all three calls return normally.
    OnDisplayThread([&] {
        drawing->BeginDrawing();
        drawing->DrawFilledRectangle(kRed, Rect());
        drawing->EndDrawing();
    });
    // An empty result is not remembered as final, which is why the count goes past one.
    EXPECT_EQ(mFactoryRuns, 4) << "each waiting call on the display thread tries the factory again";
}

TEST_F(ProxySurfaceTest, OffTheDisplayThreadAQueryWaitsForTheTarget) {
    // Must come before MakeProxy. It keeps the display thread occupied, so the creation that the
    // proxy posts cannot run until Release.
    lptest::BusyExecutor busy(mExecutor);
    const auto proxy = MakeProxy();
    auto size = std::async(std::launch::async, [&] { return proxy->GetDisplaySize(); });
    // A query that answered with defaults instead of waiting would be ready well within these 100
    // ms.
    EXPECT_EQ(size.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    busy.Release();
    EXPECT_EQ(size.get(), Rect(0, 0, 400, 300));
    EXPECT_FLOAT_EQ(proxy->GetDisplayScaleFactor(), 2.0f);
}

TEST_F(ProxySurfaceTest, AHandOverReachesOnlyATargetAlreadyMadeAndNeverWaits) {
    LP::FrameDrawRequest request;
    request.frame = lptest::TestFrame::Make(5);
    ZL::InterfaceRef<ISurface> proxy;
    {
        // No target can be made inside this scope. A hand-over that waited for one would hang
        // here, because the display thread is freed only when the scope ends.
        lptest::BusyExecutor busy(mExecutor);
        proxy = MakeProxy();
        // Passes false, so if this early request were kept and delivered later, it would add an
        // entry of its own to the list checked below.
        ZL::InterfaceRef<ISurfacePrivate>(proxy)->ConvertAhead(request, false);
    }
    Drain();
    // After Drain the target exists and the request gets through. The list is read straight after
    // the call, so the hand-over has to be complete when it returns.
    ZL::InterfaceRef<ISurfacePrivate>(proxy)->ConvertAhead(request, true);
    EXPECT_EQ(mLog->aheads, std::vector<std::string>{"5 replaces"});
}

TEST_F(ProxySurfaceTest, OnTheDisplayThreadAQueryCreatesTheTargetAtOnce) {
    // The promises sit behind shared pointers because the posted function object must be copyable
    // and a promise is not.
    auto proxyReady = std::make_shared<std::promise<ZL::InterfaceRef<ISurface>>>();
    auto sizeSeen = std::make_shared<std::promise<Rect>>();
    // Posted before the proxy exists, so it runs ahead of the proxy's own creation job and holds
    // the display thread until the proxy is handed over. The query then runs with that creation
    // still queued behind it; waiting for the queued job would never end.
    mExecutor->CallAsync(
        [proxyReady, sizeSeen] {
            sizeSeen->set_value(proxyReady->get_future().get()->GetDisplaySize());
        },
        0);
    const auto proxy = MakeProxy();
    proxyReady->set_value(proxy);
    EXPECT_EQ(sizeSeen->get_future().get(), Rect(0, 0, 400, 300));
    Drain();
    EXPECT_EQ(mFactoryRuns, 1) << "the posted creation found the target made";
}

TEST_F(ProxySurfaceTest, NestedPassesReachTheTargetOnce) {
    const auto proxy = MakeProxy();
    ZL::InterfaceRef<ISurfacePrivate> drawing(proxy);
    // Two passes are opened and two closed, but only the outermost pair may reach the target. The
    // text lies inside the inner pass and is still drawn between that one begin and end.
    OnDisplayThread([&] {
        drawing->BeginDrawing();
        drawing->BeginDrawing();
        drawing->DrawDebugText("hi", Rect());
        drawing->EndDrawing();
        drawing->EndDrawing();
    });
    EXPECT_EQ(mLog->Calls(), (Calls{"begin", "text hi", "end"}));
}

TEST_F(ProxySurfaceTest, AFramelessDrawFillsTheBackground) {
    // The expected fills are listed in drawing order, each as a colour followed by left, top,
    // right and bottom in pixels of the 400 by 300 target.
    struct Case {
        const char* name;
        ZL::ParamRect<float> destination;
        Calls fills;
    };
    // In the pillarbox 0.25 and 0.75 of 400 give columns 100 and 300, so red covers 0 to 100 and
    // 300 to 400 and black the middle. The inset spans columns 100 to 200 and rows 150 to 225: the
    // top and bottom bands take the full width, the side bands only those rows, so no two fills
    // overlap. The full destination is logged with an empty rectangle, and the one reaching out
    // with the whole display and no red bands.
    const Case cases[] = {
        {"the full destination blackens the surface", kWholeFrame, {"fill 0 0 0 0 0"}},
        {"a pillarbox gets side bands",
         {0.25f, 0, 0.75f, 1},
         {"fill ff0000ff 0 0 100 300", "fill ff0000ff 300 0 400 300", "fill 0 100 0 300 300"}},
        {"an inset gets all four bands",
         {0.25f, 0.5f, 0.5f, 0.75f},
         {"fill ff0000ff 0 0 400 150", "fill ff0000ff 0 225 400 300", "fill ff0000ff 0 150 100 225",
          "fill ff0000ff 200 150 400 225", "fill 0 100 150 200 225"}},
        {"a destination reaching out blackens the display",
         {-0.5f, 0, 1, 1},
         {"fill 0 0 0 400 300"}},
    };
    const auto proxy = MakeProxy();
    ZL::InterfaceRef<ISurfacePrivate> drawing(proxy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing from the test thread works because the previous draw was waited for, so nothing
        // is writing to the log.
        mLog->calls.clear();
        OnDisplayThread([&] {
            // The null frame is what makes this a background fill; the destination decides which
            // parts become red and which black.
            drawing->DrawVideoFrame(nullptr, kWholeFrame, LP::kFieldDisplay_BothFields,
                                    qrvmediatypes::kRenderQuality_High, c.destination, kRed,
                                    nullptr);
        });
        EXPECT_EQ(mLog->Calls(), c.fills);
    }
}

TEST_F(ProxySurfaceTest, AShownFullScreenSurfaceDrawsFramesOnBlack) {
    // Needs a monitor index, since a proxy for a window refuses the IFullScreenSurface interface
    // queried below.
    const auto proxy = MakeProxy(0);
    ZL::InterfaceRef<ISurfacePrivate> drawing(proxy);
    ZL::InterfaceRef<IFullScreenSurface> fullScreen(proxy);
    auto drawFrame = [&] {
        OnDisplayThread([&] {
            drawing->DrawVideoFrame(lptest::TestFrame::Make(7), kWholeFrame,
                                    LP::kFieldDisplay_BothFields,
                                    qrvmediatypes::kRenderQuality_High, kWholeFrame, kRed, nullptr);
        });
    };
    // The same red is passed all three times. Only the draw between Show and Hide replaces it with
    // black, and the last draw shows that Hide brings the caller's colour back.
    drawFrame();
    fullScreen->Show();
    drawFrame();
    fullScreen->Hide();
    drawFrame();
    EXPECT_EQ(mLog->Calls(), (Calls{"frame 7 ff0000ff", "frame 7 0", "frame 7 ff0000ff"}));
}

TEST_F(ProxySurfaceTest, PurgesOffTheDisplayThreadArePostedAndWeakReferencesDoNotHold) {
    auto proxy = MakeProxy();
    // Waits until the target exists, so the purges below have something to reach.
    proxy->GetDisplaySize();
    ZL::InterfaceRef<ISurfacePrivate> drawing(proxy);
    const auto broker = ZL::InterfaceRef<IWeakReferenceCapable>(proxy)->GetReferenceBroker();

    // Off the display thread the purge is only posted, so the freed amount is not yet known and
    // the answer is 0. The same holds for the call through the broker.
    EXPECT_EQ(drawing->PurgeCachedMemory(100), 0u);
    EXPECT_EQ(LP::ProxySurface::PurgeThroughBroker(broker, 50), 0u);
    Drain();
    std::uint64_t onDisplayThread = 0;
    // On the display thread the purge runs at once and its result comes back: the recording target
    // reports 40 for a request of 80.
    OnDisplayThread([&] { onDisplayThread = LP::ProxySurface::PurgeThroughBroker(broker, 80); });
    EXPECT_EQ(onDisplayThread, 40u);
    EXPECT_EQ(mLog->Calls(), (Calls{"purge 100", "purge 50", "purge 80"}));
    for (auto thread : mLog->purgeThreads) {
        OnDisplayThread([&] { EXPECT_EQ(thread, std::this_thread::get_id()); });
    }

    // Both references name the same proxy, so both must go before the broker can find it gone.
    drawing.reset();
    proxy.reset();
    // The broker outlives the proxy. A purge through it then answers 0, and it no longer counts a
    // strong reference.
    EXPECT_EQ(LP::ProxySurface::PurgeThroughBroker(broker, 50), 0u);
    EXPECT_FALSE(broker->IsBound() && broker->StrongCount() > 0);
}

// An executor whose posts return only after the work has run on its
// thread, so that whatever the poster does after posting comes last.
class PostAndWaitExecutor : public qrvcore::threads::AsyncThreadedExecutor {
public:
    explicit PostAndWaitExecutor(qrvcore::threads::AsyncThreadedExecutorPtr inner)
        : mInner(std::move(inner)) {}
    // Copies the function into the job and ignores the priority. The caller goes on only when the
    // job is done.
    void CallAsync(boost::function<void()> function, int) override {
        lptest::RunOn(mInner, [function] { function(); });
    }
    // The work has already run when this returns, so the answer is true.
    bool TryCallAsync(boost::function<void()> function, int priority) override {
        CallAsync(function, priority);
        return true;
    }
    // Does nothing, because the wrapped executor belongs to the fixture, which still needs its
    // thread.
    void Stop() override {}
    // Must answer for the wrapped thread, since that is where the posted work really runs.
    bool IsExecutorThread() const override { return mInner->IsExecutorThread(); }
    void WaitForCompletion() override { mInner->WaitForCompletion(); }

private:
    qrvcore::threads::AsyncThreadedExecutorPtr mInner;
};

TEST_F(ProxySurfaceTest, TheLastReleaseOffTheDisplayThreadDestroysTheTargetOnIt) {
    // With this executor a releasing thread that still held a reference after posting would be the
    // last holder, and the target would die on the wrong thread. The test would then see it every
    // time rather than by chance.
    const auto waiting = boost::make_shared<PostAndWaitExecutor>(mExecutor);
    auto proxy = LP::ProxySurface::Create(waiting, nullptr, -1, [this, waiting] {
        return lptest::RecordingSurface::Make(waiting, mLog);
    });
    proxy->GetDisplaySize();
    std::thread::id displayThread;
    OnDisplayThread([&] { displayThread = std::this_thread::get_id(); });
    // The move leaves the new thread with the only reference, and mutable lets the lambda reset
    // it. Joining makes the log ready to read.
    std::thread([moved = std::move(proxy)]() mutable { moved.reset(); }).join();
    // Asserted first, as the recorded thread means something only once the target has been
    // destroyed.
    ASSERT_TRUE(mLog->destroyed);
    EXPECT_EQ(mLog->destroyThread, displayThread);
}

TEST_F(ProxySurfaceTest, AFactoryThatRaisesLetsWaitingCallersGoOn) {
    // The exception is raised where the target is made, while the caller waits elsewhere. The
    // caller must still be woken and get the empty size; otherwise this test would hang.
    const auto proxy = LP::ProxySurface::Create(
        mExecutor, nullptr, -1,
        []() -> ZL::InterfaceRef<ISurface> { throw std::runtime_error("no surface today"); });
    EXPECT_EQ(proxy->GetDisplaySize(), Rect());
}

TEST_F(ProxySurfaceTest, ReleaseAndWindowUpdatesRunOnTheDisplayThread) {
    lptest::BusyExecutor busy(mExecutor);
    const auto proxy = MakeProxy();
    // Asked for while the creation is still waiting. It must leave no trace in the log, even after
    // the display thread has caught up.
    proxy->UpdateWindow();
    busy.Release();
    Drain();
    EXPECT_TRUE(mLog->Calls().empty()) << "no target yet is no update";
    // Waits for the target, so the next update and the release both reach it, in the order they
    // were called.
    proxy->GetDisplaySize();
    proxy->UpdateWindow();
    ZL::InterfaceRef<ISurfacePrivate>(proxy)->ReleaseResources();
    Drain();
    EXPECT_EQ(mLog->Calls(), (Calls{"update", "release"}));
}

// Work waiting for the display thread is bounded by what the host still
// holds: a proxy released before its creation ran is never created, and
// window updates that wait together run once.
TEST_F(ProxySurfaceTest, WaitingWorkOfAReleasedProxyIsDroppedAndWindowUpdatesRunOnce) {
    // Its target is made before the thread is blocked, which fixes the factory count at 1. If the
    // released proxy were created after all, the count would be 2.
    const auto kept = MakeProxy();
    kept->GetDisplaySize();
    {
        lptest::BusyExecutor busy(mExecutor);
        auto released = MakeProxy();
        const auto broker = ZL::InterfaceRef<IWeakReferenceCapable>(released)->GetReferenceBroker();
        released.reset();
        EXPECT_FALSE(ZL::InterfaceRef<ISurface>(broker->LockRef()))
            << "the waiting creation holds the released proxy";
        // All of these calls are made while the display thread is blocked, so they wait together
        // and must show up as a single update.
        for (int i = 0; i < 1000; ++i) kept->UpdateWindow();
    }
    Drain();
    EXPECT_EQ(mFactoryRuns, 1) << "only the kept proxy's target was made";
    EXPECT_EQ(mLog->Calls(), (Calls{"update"}));
    // Checks that merging ends once the waiting update has run; a mark left set would swallow this
    // call.
    kept->UpdateWindow();
    Drain();
    EXPECT_EQ(mLog->Calls(), (Calls{"update", "update"})) << "an update after the last one ran";
}

// One EndDrawing too many is ignored: the nesting does not wrap, and the
// next pass reaches the target as before.
TEST_F(ProxySurfaceTest, AnUnpairedEndDrawingIsIgnored) {
    const auto proxy = MakeProxy();
    ZL::InterfaceRef<ISurfacePrivate> drawing(proxy);
    OnDisplayThread([&] {
        // No pass is open at this point. Were the depth to drop below zero, the following
        // BeginDrawing would not count as the outermost one and "begin" would be missing from the
        // log.
        drawing->EndDrawing();
        drawing->BeginDrawing();
        drawing->DrawDebugText("hi", Rect());
        drawing->EndDrawing();
    });
    EXPECT_EQ(mLog->Calls(), (Calls{"begin", "text hi", "end"}));
}

// After the display thread has stopped (the library's last stop), the last
// release of a proxy frees its target on the releasing thread.
TEST_F(ProxySurfaceTest, AfterTheDisplayThreadStoppedTheLastReleaseFreesTheTarget) {
    // A display thread of its own, because this test stops it and the fixture's thread must go on
    // working.
    auto thread = std::make_unique<lptest::TestDisplayThread>();
    auto proxy = LP::ProxySurface::Create(thread->Executor(), nullptr, -1, [this, &thread] {
        return lptest::RecordingSurface::Make(thread->Executor(), mLog);
    });
    // The target has to exist before the stop, as no creation can run afterwards.
    proxy->GetDisplaySize();
    thread->Executor()->Stop();
    thread->Executor()->WaitForCompletion();
    proxy.reset();
    // Read without draining: the stopped thread runs nothing more, so the reset itself must have
    // freed the target.
    EXPECT_TRUE(mLog->destroyed);
}

}  // namespace
