// Playing a stream into a surface: a worker thread decodes, makes host
// frames, waits for each picture's presentation time and hands it to the
// library; the main thread steers it (pause, step, seek, fields, overlays,
// target surface).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <Lumenpane/Lumenpane.h>

#include "DrawTimes.h"
#include "FrameSource.h"
#include "HostFrame.h"
#include "OverlayQueue.h"
#include "PacingClock.h"
#include "PictureTimes.h"

namespace play {

struct PlayCounts {
    std::int64_t decoded = 0;
    std::int64_t submitted = 0;
    std::int64_t drawn = 0;
    // Pictures skipped because they came after their time.
    std::int64_t dropped = 0;
    std::int64_t lastSubmitted = -1;
    std::int64_t lastDrawn = -1;
};

// The picture on the screen: its time in the stream and its number.
struct PlayPosition {
    double seconds = 0.0;
    std::int64_t number = 0;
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
    // Seconds into the stream where playing starts: on the last picture at
    // or before them.
    double start = 0.0;
    // At the end, play again from the start.
    bool loop = false;
    // At the end, pause on the last picture instead of finishing.
    bool keepOpen = false;
    // Stop after handing over this picture, counted from where playing
    // starts (-1: play to the end). Earlier pictures are decoded but not
    // made into frames.
    std::int64_t lastPicture = -1;
    // The lines of the debug text besides the position and the counts.
    std::function<std::string()> describe;
    // Where the display records when it presented each picture, or null.
    std::shared_ptr<DrawTimes> drawTimes;
    // Called on the worker once IsFinished turns true.
    std::function<void()> finished;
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
    // The stream ended (and neither loops nor stays open), failed, or the
    // last picture was handed over.
    bool IsFinished() const;
    // One line when the stream failed, else empty.
    std::string ErrorText() const;
    // One line about a seek the source refused, once; empty otherwise.
    std::string TakeNotice();
    PlayCounts Counts() const;
    // The process's times once the first picture was on the screen.
    std::optional<ProcessTimes> FirstShown() const { return mCounter->FirstShown(); }
    // The picture shown last; nullopt before the first.
    std::optional<PlayPosition> Position() const;
    // The stream's length in seconds, when the source knows it.
    std::optional<double> Duration() const { return mDuration; }

    void TogglePause();
    // Shows the next (delta 1) or the previous (delta -1) picture and
    // pauses; stepping back goes on past the pictures kept, by decoding
    // again from the key picture before.
    void Step(int delta);
    // Shows the last picture at or before seconds from the shown one
    // (never before the start), keeping a pause; past the end the stream ends.
    void SeekBy(double seconds);
    // The same, seconds from the stream's start.
    void SeekTo(double seconds);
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
    // A picture read from the source: its host frame once made (the
    // decoded picture is kept until then) and where it lies.
    struct Kept {
        FramePtr picture;
        ZL::InterfaceRef<FK::IVideoFrame> frame;
        double seconds = 0.0;
        std::int64_t number = 0;
    };
    enum class Turn { kShow, kDrop, kStop, kSeek };
    enum class Next { kPicture, kSeek, kStop };
    // After a picture taken from the queue: on to the next, counting again
    // from a landing, or stop.
    enum class Progress { kNext, kRestart, kStop };

    void Run();
    // Queues the stream's first picture, starts the clock on it and lands
    // at the start asked for; false when the player stops.
    bool StartOnFirst();
    // Reads, skips, shows or drops the next picture, the index-th taken
    // from the queue since playing started.
    Progress PlayOne(std::int64_t index);
    // Reads the next picture into the empty queue, landing where a seek
    // asks; false when the player stops.
    bool Refill();
    // Does what the turn of mQueue's first picture says.
    Progress TakeTurn(Turn turn);
    // Skips mQueue's first picture, counted as dropped.
    void DropNext();
    // Finishes with the error of a host frame not made.
    Progress FailToMakeFrame();
    // Reads the next picture into mQueue; at the end loops, waits at the
    // end (keep-open) or finishes.
    Next ReadNext();
    // Reads one picture into kept; kFrame, or the source's end or failure.
    ReadStatus ReadPicture(Kept& kept);
    // Seeks the source back to the start for another round; false when it
    // cannot.
    bool LoopToStart();
    // At the end of the stream: waits until the last picture's time is over
    // (kPicture), or, keeping it open, pauses and waits; a seek or the stop
    // ends the wait.
    Next WaitAtEnd(bool keepOpen);
    // Seeks the source to target and queues the last picture at or before
    // it to be shown at once, the pictures before it kept to step back to;
    // false when the player stops or the source failed.
    bool Land(double target);
    // Reads pictures into before (the newest last, at most the kept number)
    // up to the last one at or before target, and queues the one after it;
    // false when the player stops or the source failed.
    bool DecodeTo(double target, std::deque<Kept>& before);
    // Takes the seek asked for and lands there.
    bool LandRequested();
    // Waits for the time of mQueue's first picture, serving redraws and
    // steps back meanwhile.
    Turn WaitForTurn();
    // True when mQueue's first picture is already too late to be shown.
    bool IsLate() const;
    // Hands mQueue's first picture over as the newest kept picture.
    bool ShowNext();
    // Makes kept's host frame when it has none; false when it cannot.
    bool MakeFrame(Kept& kept);
    void Submit(const Kept& kept);
    std::string DebugText(const Kept& kept, const ViewSettings& settings) const;
    void Finish(const std::string& error);
    void ShowHistory(std::unique_lock<std::mutex>& lock);
    // Seconds of the shown picture, under the lock.
    double ShownSeconds() const;
    // Asks the worker to land at target, under the lock.
    void RequestSeek(double target);
    // Takes the steps back asked for that the shown picture allows, under
    // the lock: through the kept pictures, then by a seek.
    void ServeStepsBack();

    PlaySetup mSetup;
    HostFrameMaker mFrames;
    PictureTimes mTimes;
    const std::optional<double> mDuration;
    // Pictures read and not yet shown, the next one first.
    std::deque<Kept> mQueue;
    const std::shared_ptr<DrawCounter> mCounter = std::make_shared<DrawCounter>();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    ZL::InterfaceRef<ISurface> mTarget;
    PacingClock mClock;
    PacingClock::Clock::time_point mLastHandedOver{};
    ViewSettings mSettings;
    bool mStop = false;
    bool mFinished = false;
    bool mRedraw = false;
    bool mAtEnd = false;
    // Show the next picture without waiting for its time, paused or not.
    bool mShowNow = true;
    int mStepsForward = 0;
    int mStepsBack = 0;
    std::optional<double> mSeekTarget;
    // The worker is seeking and decoding to mLandingTarget.
    bool mLanding = false;
    double mLandingTarget = 0.0;
    std::string mError;
    std::string mNotice;
    // The shown picture and those before it, oldest first.
    std::deque<Kept> mHistory;
    // Pictures back from the newest one in mHistory that is shown.
    std::size_t mHistoryOffset = 0;
    std::optional<PlayPosition> mPosition;
    std::int64_t mDecoded = 0;
    std::int64_t mSubmitted = 0;
    std::int64_t mDropped = 0;
    std::int64_t mLastSubmitted = -1;
    double mDecodedRate = 0.0;
    double mDrawnRate = 0.0;

    const std::shared_ptr<OverlayQueue> mOverlays =
        std::make_shared<OverlayQueue>(mCounter, mSetup.drawTimes);

    std::thread mWorker;
};

}  // namespace play
