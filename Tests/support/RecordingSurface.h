// A surface that records what is asked of it, for tests of the code that
// forwards to surfaces (proxies, sessions, asynchronous drawing). It runs
// no GL; its display thread is the executor it is given.
#pragma once

#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZL/ZLUnknown.h"
#include "support/TestFrames.h"
#include "surface/ISurface.h"
#include "surface/ISurfacePrivate.h"

namespace lptest {

// What a RecordingSurface saw, shared with the test so that it outlives the
// surface.
struct SurfaceLog {
    // Guards calls, purgeThreads and aheads. It is not recursive, so Add and Calls must not be
    // called while holding it.
    std::mutex lock;
    // "begin", "end", "frame <id> <colour>", "fill <colour> <l> <t> <r> <b>",
    // "text <text>", "update", "purge <bytes>", "release", in call order.
    std::vector<std::string> calls;
    // One entry per PurgeCachedMemory call, naming the thread it ran on.
    std::vector<std::thread::id> purgeThreads;
    // "<id> replaces" or "<id>" for each frame handed over ahead.
    std::vector<std::string> aheads;
    // Set after destroyThread is written, so a thread that reads true here may read destroyThread
    // without the lock.
    std::atomic<bool> destroyed{false};
    std::thread::id destroyThread;

    void Add(const std::string& call) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }
    // Returns a copy, so the test can look through it while other threads go on recording.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
};

// Drawing calls become lines of text in the shared SurfaceLog, and the queries answer with fixed
// values or what Make was given. Constructor and destructor are private, so an instance comes from
// Make and ends when its last reference is released.
class RecordingSurface : public ZL::CountedObject<ISurface, ISurfacePrivate> {
public:
    // The log must not be null, as recording does not check it. The executor may be null; then no
    // thread counts as the display thread.
    static ZL::InterfaceRef<ISurface> Make(qrvcore::threads::AsyncThreadedExecutorPtr executor,
                                           std::shared_ptr<SurfaceLog> log,
                                           ZL::ParamRect<CRect> size = {0, 0, 400, 300}) {
        return ZL::InterfaceRef<ISurface>(new RecordingSurface(executor, log, size));
    }

    qrvcore::threads::AsyncThreadedExecutorPtr GetExecutor() override { return mExecutor; }
    ZL::ParamRect<CRect> GetDisplaySize() override { return mSize; }
    float GetDisplayScaleFactor() override { return 2.0f; }
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() override {
        return {qrvmediatypes::kPixelFormat_BGRA_4444_8u};
    }
    // There is no device behind this surface, so code under test gets null here.
    boost::shared_ptr<DK::Device> GetDevice() override { return nullptr; }
    void UpdateWindow() override { mLog->Add("update"); }

    bool IsDisplayThread() override { return mExecutor && mExecutor->IsExecutorThread(); }
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override {
        {
            // The inner scope releases the lock before Add takes the same mutex; holding it on
            // would deadlock.
            std::lock_guard<std::mutex> guard(mLog->lock);
            mLog->purgeThreads.push_back(std::this_thread::get_id());
        }
        mLog->Add("purge " + std::to_string(bytes));
        // Half the request, rounded down, so 100 gives 50 and a test can tell this answer from the
        // amount it passed in.
        return bytes / 2;
    }
    void BeginDrawing() override { mLog->Add("begin"); }
    // Records only the frame's id and the colour; rectangles, field display, quality and draw
    // context are not logged. Id 3 with colour 0xff gives "frame 3 ff".
    void DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame, ZL::ParamRect<float>,
                        LP::FieldDisplay, qrvmediatypes::RenderQuality, ZL::ParamRect<float>,
                        ZL::ParamColor<unsigned long> colour,
                        const boost::shared_ptr<SV::VRDrawContext>&) override {
        mLog->Add("frame " + std::to_string(TestFrame::IdOf(frame)) + " " + Hex(colour));
    }
    // Goes to aheads and not to calls, so its order relative to the drawing calls is not recorded.
    // It locks directly because Add writes only to calls.
    void ConvertAhead(const LP::FrameDrawRequest& request, bool replacesWaiting) override {
        std::lock_guard<std::mutex> guard(mLog->lock);
        mLog->aheads.push_back(std::to_string(TestFrame::IdOf(request.frame)) +
                               (replacesWaiting ? " replaces" : ""));
    }
    void DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                             ZL::ParamRect<CRect> r) override {
        std::ostringstream call;
        call << "fill " << Hex(colour) << " " << r.left << " " << r.top << " " << r.right << " "
             << r.bottom;
        mLog->Add(call.str());
    }
    void DrawDebugText(const std::string& text, ZL::ParamRect<CRect>) override {
        mLog->Add("text " + text);
    }
    // Logs the cell size before the rectangle and leaves out both colours. The result is true for
    // any input.
    bool DrawCheckerboard(ZL::ParamRect<CRect> r, int cell, ZL::ParamColor<unsigned long>,
                          ZL::ParamColor<unsigned long>) override {
        std::ostringstream call;
        call << "checkerboard " << cell << " " << r.left << " " << r.top << " " << r.right << " "
             << r.bottom;
        mLog->Add(call.str());
        return true;
    }
    void EndDrawing() override { mLog->Add("end"); }
    void ReleaseResources() override { mLog->Add("release"); }

    // Lower-case digits without prefix or leading zeros: 0x00ff0000 becomes "ff0000".
    static std::string Hex(ZL::ParamColor<unsigned long> colour) {
        std::ostringstream text;
        text << std::hex << colour.Value();
        return text.str();
    }

private:
    RecordingSurface(qrvcore::threads::AsyncThreadedExecutorPtr executor,
                     std::shared_ptr<SurfaceLog> log, ZL::ParamRect<CRect> size)
        : mExecutor(std::move(executor)), mLog(std::move(log)), mSize(size) {}
    // Runs on whichever thread drops the last reference, which is what destroyThread captures. The
    // flag comes second so that it publishes the thread id.
    ~RecordingSurface() override {
        mLog->destroyThread = std::this_thread::get_id();
        mLog->destroyed = true;
    }

    qrvcore::threads::AsyncThreadedExecutorPtr mExecutor;
    // Shared ownership keeps the log valid for the destructor's writes even if the test has let go
    // of it.
    std::shared_ptr<SurfaceLog> mLog;
    ZL::ParamRect<CRect> mSize;
};

}  // namespace lptest
