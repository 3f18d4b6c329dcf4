// Playing a stream into a surface: a worker thread decodes, makes host
// frames, waits for each picture's time and hands it to the library; the
// main thread steers it (pause, step, fields, overlays, target surface).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <Lumenpane/Lumenpane.h>

#include "FrameSource.h"
#include "HostFrame.h"
#include "OverlayQueue.h"
#include "PacingClock.h"

namespace play {

struct PlayCounts {
    std::int64_t decoded = 0;
    std::int64_t submitted = 0;
    std::int64_t drawn = 0;
    std::int64_t lastSubmitted = -1;
    std::int64_t lastDrawn = -1;
};

struct PlaySetup {
    FrameSource* source = nullptr;
    // The stream's first picture, already read.
    FramePtr first;
    PictureDescription picture;
    FramePlan plan;
    // No pacing: a picture is handed over as soon as the display has taken
    // the one before.
    bool fast = false;
    // Stop after handing over this picture (-1: play to the end). Earlier
    // pictures are decoded but not made into frames.
    std::int64_t lastPicture = -1;
    // The lines of the debug text besides the counts.
    std::function<std::string()> describe;
};

class Player {
public:
    // Draws into target (a surface of the library).
    Player(PlaySetup setup, const ZL::InterfaceRef<ISurface>& target);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Start();
    // Stops the worker; pictures already handed over may still be drawn.
    void Stop();
    // The stream ended, failed, or the last picture was handed over.
    bool IsFinished() const;
    // One line when the stream failed, else empty.
    std::string ErrorText() const;
    PlayCounts Counts() const;

    void TogglePause();
    // Shows the next (delta 1) or an earlier (delta -1) picture; pauses.
    void Step(int delta);
    // Changes what is drawn and draws the shown picture again.
    void ChangeSettings(const std::function<void(ViewSettings&)>& change);
    // Draws the shown picture again (after the window changed).
    void Redraw();
    // Draws into target from now on (window or full-screen surface).
    void SetTarget(const ZL::InterfaceRef<ISurface>& target);
    // Rates for the debug text, measured by the caller.
    void SetRates(double decodedPerSecond, double drawnPerSecond);

    // Returns once the display thread has run everything handed to it so
    // far (or after a time limit when it does not answer).
    void WaitForDrawing();

private:
    struct Shown {
        ZL::InterfaceRef<FK::IVideoFrame> frame;
        std::int64_t index;
    };

    void Run();
    // Waits for picture index's time, serving redraws and steps back
    // meanwhile; false when the player stops.
    bool WaitForTurn(std::int64_t index);
    void Submit(const Shown& shown);
    std::string DebugText(const Shown& shown, const ViewSettings& settings) const;
    void Finish(const std::string& error);
    void ShowHistory(std::unique_lock<std::mutex>& lock);

    PlaySetup mSetup;
    HostFrameMaker mFrames;
    const std::shared_ptr<DrawCounter> mCounter = std::make_shared<DrawCounter>();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    ZL::InterfaceRef<ISurface> mTarget;
    PacingClock mClock;
    ViewSettings mSettings;
    bool mStop = false;
    bool mFinished = false;
    bool mRedraw = false;
    int mStepsForward = 0;
    std::string mError;
    std::deque<Shown> mHistory;
    // Pictures back from the newest one in mHistory that is shown.
    std::size_t mHistoryOffset = 0;
    std::int64_t mDecoded = 0;
    std::int64_t mSubmitted = 0;
    std::int64_t mLastSubmitted = -1;
    double mDecodedRate = 0.0;
    double mDrawnRate = 0.0;

    const std::shared_ptr<OverlayQueue> mOverlays = std::make_shared<OverlayQueue>(mCounter);

    std::thread mWorker;
};

}  // namespace play
