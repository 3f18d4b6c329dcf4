// The player's pictures, each drawn with the overlays its settings ask for in
// a drawing pass of the player's own on the display thread, and counted as
// they are drawn. Like the library's own requests, only the newest waiting
// picture of the queue is drawn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <Lumenpane/Lumenpane.h>

#include "DrawTimes.h"
#include "ProcessClock.h"

namespace play {

// Every picture is shown whole, in the whole surface, over black.
inline const ZL::ParamRect<float> kWholeRect(0.0f, 0.0f, 1.0f, 1.0f);
inline const ZL::ParamColor<unsigned long> kBlack(0);
constexpr qrvmediatypes::RenderQuality kQuality = qrvmediatypes::kRenderQuality_High;

// What the player draws besides the picture, and which fields.
struct ViewSettings {
    LP::FieldDisplay field = LP::kFieldDisplay_BothFields;
    bool safeAreas = false;
    // The checkerboard, instead of black, under a picture with alpha.
    bool grid = false;
    bool debugText = false;

    bool DrawsOverlays() const { return safeAreas || grid || debugText; }
};

// The pictures presented so far, the picture number (the frame's carried
// attribute A) of the last one, and when the first was on the screen.
struct DrawCounter {
    std::atomic<std::int64_t> drawn{0};
    std::atomic<std::int64_t> lastDrawn{-1};

    // Notes the times of the first call: the first picture's drawing pass
    // is over, which ends the player's start-up.
    void NoteShown();
    // The times NoteShown noted; nullopt before.
    std::optional<ProcessTimes> FirstShown() const;

private:
    mutable std::mutex mMutex;
    std::optional<ProcessTimes> mFirstShown;
};

struct OverlayRequest {
    ZL::InterfaceRef<ISurface> target;
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    ViewSettings settings;
    std::string debugText;
};

class OverlayQueue : public std::enable_shared_from_this<OverlayQueue> {
public:
    // Counts into counter, and records each presentation in times when
    // given; a task that draws after the player has gone still counts into
    // live memory, as the queue holds both.
    explicit OverlayQueue(std::shared_ptr<DrawCounter> counter,
                          std::shared_ptr<DrawTimes> times = nullptr)
        : mCounter(std::move(counter)), mTimes(std::move(times)) {}

    // Replaces the waiting request; posts a drawing task to the target's
    // display thread when none is waiting. The task keeps the queue alive.
    void Post(OverlayRequest request);
    // True while a posted request waits for the display thread to take it.
    bool IsWaiting() const;
    // From now on, each time the display thread takes a request, takes and
    // lets go of mutex and then notifies wake: a thread that saw IsWaiting
    // under mutex and waits on wake is woken once the request is taken.
    void NotifyTaken(std::mutex& mutex, std::condition_variable& wake);
    // Notifies nobody from now on; returns once no notice is under way.
    void StopNotifying();

private:
    void DrawWaiting();
    void TellTaken();

    const std::shared_ptr<DrawCounter> mCounter;
    const std::shared_ptr<DrawTimes> mTimes;
    mutable std::mutex mMutex;
    std::optional<OverlayRequest> mWaiting;
    // Guards the waiter's mutex and condition, apart from mMutex so that the
    // waiter may call IsWaiting under its own mutex.
    std::mutex mNotifyMutex;
    std::mutex* mWaiterMutex = nullptr;
    std::condition_variable* mWaiterWake = nullptr;
};

}  // namespace play
